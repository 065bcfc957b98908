// Power notices from logind: PrepareForSleep on the system bus, with a delay
// lock so that the main window's suspend handling runs before the sleep.
#include "platform/afxwin_app.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <unistd.h>

namespace {

// When set, it is called instead of TakeFromLogind. It must return a descriptor that
// ReleaseInhibitor may close, or a negative number for none.
int (*g_inhibitorSource)() = nullptr;
int g_inhibitor = -1;   // the delay lock held, -1 for none

int TakeFromLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return -1;
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!manager.isValid())
        return -1;
    const QString who = QCoreApplication::applicationName();
    QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), who,
                     QStringLiteral("Taking the recorder offline"), QStringLiteral("delay"));
    if (!reply.isValid() || !reply.value().isValid())
        return -1;
    // The reply closes its own descriptor when it goes out of scope, and logind drops the lock
    // once no copy is open. The duplicate keeps it held; if dup fails, its -1 already means
    // "none".
    return ::dup(reply.value().fileDescriptor());
}

void TakeInhibitor()
{
    // At most one lock is held. Taking another would overwrite the descriptor, and the first lock
    // could never be released.
    if (g_inhibitor >= 0)
        return;
    g_inhibitor = g_inhibitorSource ? g_inhibitorSource() : TakeFromLogind();
}

void ReleaseInhibitor()
{
    if (g_inhibitor >= 0)
        ::close(g_inhibitor);
    g_inhibitor = -1;
}

void Deliver(bool sleeping)
{
    CWnd* main = AfxGetMainWnd();
    const HWND hwnd = main ? main->m_hWnd : nullptr;
    if (sleeping) {
        // SendMessage returns only after the window has handled the notice. A posted message would
        // let the lock go before the suspend work was done.
        if (::IsWindow(hwnd))
            ::SendMessage(hwnd, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
        // The handler is done: the system may sleep now.
        ReleaseInhibitor();
    } else {
        // The lock was given up for the sleep just ended, so a new one is needed to delay the
        // next.
        TakeInhibitor();
        if (::IsWindow(hwnd))
            ::SendMessage(hwnd, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    }
}

}  // namespace

class PlatformSleepWatch : public QObject {
    Q_OBJECT
public:
    PlatformSleepWatch()
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return;   // no system bus: no power notices
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(onPrepareForSleep(bool)));
        TakeInhibitor();
    }
    ~PlatformSleepWatch() override { ReleaseInhibitor(); }

public Q_SLOTS:
    // The constructor names this slot in a SLOT string, so a changed name or parameter breaks the
    // connection at run time, not at compile time.
    void onPrepareForSleep(bool sleeping) { Deliver(sleeping); }
};

void PlatformSimulatePrepareForSleep(bool sleeping) { Deliver(sleeping); }

void PlatformSetSleepInhibitorSource(int (*take)())
{
    // The lock from the old source goes at once; the new source is first asked at the next
    // TakeInhibitor, when a watch starts or the system resumes.
    ReleaseInhibitor();
    g_inhibitorSource = take;
}

PlatformSleepWatch* PlatformStartSleepWatch() { return new PlatformSleepWatch; }
void PlatformStopSleepWatch(PlatformSleepWatch* watch) { delete watch; }

#include "app_power_qt.moc"
