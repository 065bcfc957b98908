// The real menu runner: a Qt menu shown with its own nested loop, so that
// timers and posted messages go on while it is up.
#include "platform/gdi_qt.h"
#include "platform/menu_internal.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

namespace {

// One owner-drawn item: painted by its menu's CMenu::DrawItem through a DC
// over an image, selected while the pointer is on it.
class OwnerDrawnItem : public QWidget {
public:
    OwnerDrawnItem(const PlatformMenuSession& session, HMENU menu, int pos, SIZE size, UINT* chosen, UINT id,
                   QMenu* top)
        : m_session(session), m_menu(menu), m_pos(pos), m_chosen(chosen), m_id(id), m_top(top)
    {
        // At least 1 by 1, since an item nobody measured comes with size 0 by 0.
        setFixedSize(std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1));
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // PaintItem draws through an HDC, so it works on an image that is then copied to the
        // widget. White shows wherever DrawItem paints nothing.
        QImage image(size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        if (HDC dc = PlatformCreateImageDC(&image)) {
            m_session.PaintItem(m_menu, m_pos, m_hover, dc, RECT{0, 0, width(), height()});
            DeleteDC(dc);
        }
        QPainter(this).drawImage(0, 0, image);
    }
    void enterEvent(QEnterEvent*) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hover = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the item, after dragging off it, chooses nothing.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        PlatformMenuSession::Item item;
        // The state is read afresh, because a timer or message may have greyed or removed the item
        // while the menu was up.
        if (m_session.GetItem(m_menu, m_pos, &item) && !(item.flags & (MF_GRAYED | MF_DISABLED))) {
            *m_chosen = m_id;
            // Closing the top menu ends exec, so the choice has to be stored before this.
            if (m_top)
                m_top->close();
        }
    }

private:
    // Held by reference, so the session must outlive the widget; TrackPopupMenu keeps it until the
    // runner has returned.
    const PlatformMenuSession& m_session;
    HMENU m_menu;
    int m_pos;
    UINT* m_chosen;
    UINT m_id;
    QPointer<QMenu> m_top;
    bool m_hover = false;
};

// Builds qmenu from one table menu and calls itself for submenus. top and chosen are passed down
// unchanged, so an owner-drawn item in a submenu can close the whole menu and report its id. A
// menu destroyed meanwhile has count -1 and adds nothing; at depth 32 the loop does not start,
// which ends cycles.
void Fill(QMenu* qmenu, QMenu* top, const PlatformMenuSession& session, HMENU menu, UINT* chosen, int depth)
{
    const int n = session.ItemCount(menu);
    for (int pos = 0; pos < n && depth < 32; ++pos) {
        PlatformMenuSession::Item item;
        if (!session.GetItem(menu, pos, &item))
            continue;
        const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
        if (item.flags & MF_SEPARATOR) {
            qmenu->addSeparator();
        } else if (item.flags & MF_POPUP) {
            QMenu* sub = qmenu->addMenu(QString::fromLatin1(item.text.c_str()));
            sub->setEnabled(enabled);
            if (item.flags & MF_CHECKED) {
                sub->menuAction()->setCheckable(true);
                sub->menuAction()->setChecked(true);
            }
            Fill(sub, top, session, item.submenu, chosen, depth + 1);
        } else if (item.flags & MF_OWNERDRAW) {
            auto* action = new QWidgetAction(qmenu);
            action->setDefaultWidget(new OwnerDrawnItem(session, menu, pos, item.size, chosen, item.id, top));
            action->setEnabled(enabled);
            qmenu->addAction(action);
        } else {
            QAction* action = qmenu->addAction(QString::fromLatin1(item.text.c_str()));
            // exec returns the chosen action, and the id is read back from this data.
            action->setData(item.id);
            action->setEnabled(enabled);
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}

}  // namespace

UINT PlatformRunQtMenu(const PlatformMenuSession& session)
{
    QMenu menu;
    UINT chosen = 0;
    Fill(&menu, &menu, session, session.Menu(), &chosen, 0);
    const QAction* action = menu.exec(QPoint(session.Point().x, session.Point().y));
    // Owner-drawn items clicked with the mouse report through chosen, plain items through the
    // action's data. A result of 0 means the menu was dismissed.
    if (chosen != 0)
        return chosen;
    return action ? action->data().toUInt() : 0;
}
