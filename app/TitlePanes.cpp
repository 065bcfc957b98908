/*
 * Paints the project title strip, runs the list and save buttons and fills a draggable, scrollable
 * information pane, with its text taken from recorder parameters. Listener members hold those
 * parameters under a parent listener tied to their pane, and painting reads the current values
 * again instead of keeping finished strings. The title and the text items draw no text unless the
 * recorder is online. The frame creates its scroller before its child panes, then sizes it from
 * the finished body. The remaining-time item also keeps a track count and a product between
 * paints, which its counter listener refreshes.
 */
#include "app/TitlePanes.h"

#include <cstdio>
#include <cstring>

#include "app/DlgMessage.h"
#include "app/DlgPrjList.h"
#include "app/OstrelHelmApp.h"
#include "panes/LDataStreamPane.h"
#include "panes/LGraphPort.h"
#include "panes/LTextFont.h"
#include "recorder/LEDBlink.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/TimeCode.h"
#include "recorder/TimeFormat.h"

namespace {

constexpr PrmID kSongDate = 0x10400000;
constexpr PrmID kSongTime = 0x10500000;
constexpr PrmID kSongBlock6 = 0x10600000;
constexpr PrmID kSongTracks = 0x10700000;
constexpr PrmID kSongBlock3 = 0x10300000;
constexpr PrmID kClockLock = 0x24000680;
constexpr PrmID kRemainTime = 0x24000980;
constexpr PrmID kRecTracks = 0x24000A80;
constexpr PrmID kFreeFactor1 = 0x24000200;
constexpr PrmID kFreeFactor2 = 0x24000280;
constexpr PrmID kFreeFactor3 = 0x24000380;
constexpr PrmID kDiskLoad = 0x24000B80;

// Switches lie 0x4000 apart: track 0 gives 0x14700000 and track 1 gives 0x14704000. The OR acts as
// an addition for tracks 0 to 63; track 64 would run into bits already set in the base.
constexpr PrmID RecSwitchID(int track) { return static_cast<PrmID>(0x14700000u | static_cast<DWORD>(track) << 14); }

bool Online() { return GetRcdrOnlineState() == ONLINE_ONLINE; }

// Strips blanks, tabs and line ends from the right, so padded names measure and draw at their real
// length. Leading blanks stay, and a text of blanks alone becomes empty.
void TrimRight(LVariString& text)
{
    std::string s = text.GetText();
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    text = s.c_str();
}

void DrawString(LGraphPort* port, const LVariString& text) { port->DrawText(text.GetText()); }

// The first pane with the id among the root's children and their subtrees.
LPane* FindInRoot(LPane* from, LONG id)
{
    LPane* root = from;
    while (root && root->GetParent())
        root = root->GetParent();
    if (!root)
        return nullptr;
    // The root's own id is not compared. A child is compared before its subtree is searched, and a
    // match below an earlier child wins over a later sibling.
    for (LPane* child = root->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->GetId() == id)
            return child;
        if (LPane* found = child->FindPaneById(id))
            return found;
    }
    return nullptr;
}

const BYTE* FrameScript()
{
    // The lambda runs once, on the first call; later calls return the same bytes, so all frames
    // share one script.
    static const LPaneScriptBuilder* script = [] {
        auto* s = new LPaneScriptBuilder;   // panes keep reading it for the run
        s->Create(&LPaneFactoryOf<CPanePrjInfoBody>, 0, 0, 0, 0).RszFollow(&g_rszStretchX);
        s->Create(&LPaneFactoryOf<CPaneScrollBarV>, 274, 0, 0, -1);
        // The id must be the one CreateScrollers gives the scroller, since FindScroller answers to
        // that id.
        LScrollListener::BindScroller(*s, -1, CPanePrjInfoFrame::SCROLLER_ID);
        s->End();
        return s;
    }();
    return script->GetBytes();
}

const BYTE* BodyScript()
{
    static const LPaneScriptBuilder* script = [] {
        auto* s = new LPaneScriptBuilder;
        s->Create(&LPaneFactoryOf<CPanePrjInfoClkSrc>, 130, 31, 140, 15);
        s->Create(&LPaneFactoryOf<CPanePrjInfoClkStatus>, 130, 49, 140, 15);
        // DrawItem sets its rows 18 apart from baseline 8, so the height of 70 takes baselines 8,
        // 26, 44 and 62; a fifth row would land at 80, outside the pane.
        s->Create(&LPaneFactoryOf<CPanePrjInfoOpalStat>, 130, 103, 140, 70);
        s->Create(&LPaneFactoryOf<CPanePrjInfoRemain>, 130, 211, 140, 15);
        s->Create(&LPaneFactoryOf<CPanePrjInfoDiskLoad>, 130, 230, 100, 7);
        s->End();
        return s;
    }();
    return script->GetBytes();
}

}  // namespace

// ---------------------------------------------------------------- title

CPaneProjectTitle::CPaneProjectTitle(LDataStream& stream, LPane* parent)
    : CPaneImageRollLeft(stream, parent, IMAGE_ID, 10),
      m_self(static_cast<LPaneBase*>(this)),
      m_online(this),
      m_project(PRMID_PRJ_NAME),
      m_song(PRMID_SONG_NAME),
      m_length(PRMID_SONG_LENGTH, nullptr),
      m_date(kSongDate, nullptr),
      m_time(kSongTime, nullptr),
      m_block6(kSongBlock6, nullptr),
      m_tracks(kSongTracks, nullptr),
      m_block3(kSongBlock3, nullptr)
{
    // The value listeners report to m_self, which is tied to this pane, so a new value needs no
    // handler of its own here. A listener added to the title has to join this list as well.
    for (LPrmListener* child : {static_cast<LPrmListener*>(&m_project), static_cast<LPrmListener*>(&m_song),
                                static_cast<LPrmListener*>(&m_length), static_cast<LPrmListener*>(&m_date),
                                static_cast<LPrmListener*>(&m_time), static_cast<LPrmListener*>(&m_block6),
                                static_cast<LPrmListener*>(&m_tracks), static_cast<LPrmListener*>(&m_block3)})
        child->SetParent(&m_self);
}

void CPaneProjectTitle::GetProjectName(LVariString& text) const
{
    text = m_project.GetName();
    TrimRight(text);
}

void CPaneProjectTitle::GetSongName(LVariString& text) const
{
    text = m_song.GetName();
    TrimRight(text);
}

void CPaneProjectTitle::GetSongLength(LVariString& text) const
{
    // GetValue cannot be called on a const listener, hence the cast in these const getters; it is
    // used here just to read.
    CTimeCodeCurSong length(static_cast<DWORD>(const_cast<CPrmListener&>(m_length).GetValue()));
    length.FormatElapsed(text);
}

void CPaneProjectTitle::GetSongDate(LVariString& text) const
{
    // Date and time are two separate parameters joined into one value for formatting, so a change
    // of either alters this text.
    const CDateTimeDraw date(static_cast<DWORD>(const_cast<CPrmListener&>(m_date).GetValue()),
                             static_cast<DWORD>(const_cast<CPrmListener&>(m_time).GetValue()));
    date.Format(text);
}

void CPaneProjectTitle::GetTrackCount(LVariString& text) const
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d Tracks", const_cast<CPrmListener&>(m_tracks).GetValue());
    text = buffer;
}

void CPaneProjectTitle::Paint(LGraphPort* port)
{
    CPaneImageRollLeft::Paint(port);
    // Offline, the background image is still drawn but the strings are left out.
    if (!Online())
        return;
    LGPFontSaver fontSaver(port);
    LVariString text;

    port->SetColors(PROJECT_COLOR, CLR_NONE);
    port->SetFont(&WinFontArial12);
    port->MoveToBaseline(55, 23);
    GetProjectName(text);
    {
        // The narrowed clip cuts a long project name before the right edge. The block ends the
        // saver's life before the song name is drawn, so the clip covers the project name alone.
        CRect clip = GetLocalRect();
        clip.right -= NAME_CLIP_RIGHT;
        LGPClipSaver saver(port, this, &clip);
        DrawString(port, text);
    }

    port->SetColors(SONG_COLOR, CLR_NONE);
    port->SetFont(&WinFontArial16);
    port->MoveToBaseline(45, 63);
    GetSongName(text);
    DrawString(port, text);

    port->SetFont(&WinFontArial12);
    port->MoveToBaseline(20, 90);
    GetSongLength(text);
    DrawString(port, text);

    port->MoveToBaseline(89, 90);
    GetSongDate(text);
    DrawString(port, text);

    GetTrackCount(text);
    // Right-aligned: a text 50 wide starts at TRACKS_RIGHT - 50. The width must be measured in the
    // font now set on the port, or the right edge would drift.
    port->MoveToBaseline(TRACKS_RIGHT - WinFontArial12.GetTextWidth(text.GetText()), 90);
    DrawString(port, text);
}

// ---------------------------------------------------------------- buttons

CPaneBtnPrjList::CPaneBtnPrjList(LDataStream& stream, LPane* parent)
    : LPaneImgBtn2sV(stream, parent, IMAGE_ID), m_online(this)
{
    SetTransparent(true);
    SetToggleOnClick(true);
    SetFourFrames(true);
}

int CPaneBtnPrjList::GetPosition(int) { return Online() ? 0 : 1; }

void CPaneBtnPrjList::OnClicked()
{
    // The list opens only while online; Open checks.
    CDlgPrjList::Open();
}

CPaneBtnPrjSave::CPaneBtnPrjSave(LDataStream& stream, LPane* parent)
    : LPaneImgBtn2sV(stream, parent, IMAGE_ID), m_edit(static_cast<LPaneBase*>(this)), m_online(this)
{
    SetTransparent(true);
    SetToggleOnClick(true);
    SetFourFrames(true);
}

// Position 0 needs both an online recorder and a non-zero edit value; anything else gives 1.
// OnClicked uses the same test, so the picture and the behaviour agree.
int CPaneBtnPrjSave::GetPosition(int) { return Online() && m_edit.GetValue() != 0 ? 0 : 1; }

void CPaneBtnPrjSave::OnClicked()
{
    // Tested again at the click, because the state may have changed since the button was last
    // drawn.
    if (GetPosition(0) != 0)
        return;
    if (GetHelmLockManager().IsLocked(true))
        return;
    auto* dialog = new CDlgProgressPrjSave(AppMainWindow());
    dialog->CreateAndShow();
}

CDlgProgressPrjSave::CDlgProgressPrjSave(LWindow* parent) : CDlgProgressPrjCtrl(parent)
{
    m_command = COMMAND;
    m_failureText = PRJ_SAVE_FAILED_TEXT;
    m_timeoutCount = TIMEOUT_TICKS;
}

BOOL CDlgProgressPrjSave::OnInitDialog()
{
    if (!CDlgProgressPrjCtrl::OnInitDialog())
        return FALSE;
    // Sent once the base dialog has initialised; if that fails, no command goes out.
    PrjCtrlSend(COMMAND);
    return TRUE;
}

// ---------------------------------------------------------------- information frame

CPanePrjInfoFrame::CPanePrjInfoFrame(LDataStream& stream, LPane* parent)
    : LPaneScrollView(stream, parent), m_header(HEADER_IMAGE_ID, 0), m_listener(this)
{
    // Looked up once, in the pane tree as it stands now, so the target must already exist when the
    // frame is built. Without it the header cannot be dragged and Apply moves the frame alone.
    m_target = FindInRoot(this, TARGET_ID);
    // The frame is its own resize rule: Apply below is what moves it when its surroundings change
    // size.
    SetRszFollow(this);
    if (LImageData* image = m_header.GetImage()) {
        m_headerHeight = image->GetHeight();
        image->Prepare();
    }
}

// Unties the listener while both it and the scroller still exist, so the order in which the
// members are destroyed does not matter.
CPanePrjInfoFrame::~CPanePrjInfoFrame() { m_listener.SetScroller(nullptr); }

void CPanePrjInfoFrame::CreateScrollers(LDataStream&)
{
    m_scroller = std::make_unique<LScroller>(SCROLLER_ID, LINE_STEP, -1);
    // Empty values for now: the body that sets the range is not built until OnCreated, which
    // relies on this scroller being there.
    m_scroller->SetRange(0, 0);
    m_scroller->SetPage(0);
    m_scroller->SetCurrent(-1);
    m_listener.SetScroller(m_scroller.get());
}

void CPanePrjInfoFrame::OnCreated(LDataStream& stream)
{
    LPaneScrollView::OnCreated(stream);
    LDataStreamPane::BuildPanes(FrameScript(), this);
    // The height at creation is also the ceiling for later drags; see OnCaptureStart.
    m_maxHeight = GetHeight();
    if (LPane* body = GetContent()) {
        // The range is the whole body and the page is the part visible below the header. Both need
        // the panes built above.
        m_scroller->SetRange(0, body->GetHeight());
        m_scroller->SetPage(GetClientRect().Height());
        m_scroller->NotifyChanged();
    }
}

void CPanePrjInfoFrame::OnSizeChanged(SIZE oldSize)
{
    LPane::OnSizeChanged(oldSize);
    // A size change can arrive before CreateScrollers has run.
    if (!m_scroller)
        return;
    // The page is set before the position is given again, so the scroller already knows the new
    // visible height when it takes the position.
    m_scroller->SetPage(GetClientRect().Height());
    m_scroller->SetPos(m_scroller->GetPos());
}

LScroller* CPanePrjInfoFrame::FindScroller(LONG id)
{
    if (m_scroller && m_scroller->GetId() == id)
        return m_scroller.get();
    return LPane::FindScroller(id);
}

void CPanePrjInfoFrame::OnScrollChanged(LScroller*)
{
    LPane* body = GetContent();
    if (!body || !m_scroller)
        return;
    // Scrolling moves the whole body upwards: position 30 puts its top at -30 and leaves its size
    // alone.
    const LONG y = -m_scroller->GetPos();
    body->SetRect(CRect(0, y, body->GetWidth(), y + body->GetHeight()), true);
}

CRect CPanePrjInfoFrame::GetClientRect() const
{
    return CRect(0, m_headerHeight, GetWidth(), GetHeight());
}

void CPanePrjInfoFrame::Paint(LGraphPort* port)
{
    LImageData* image = m_header.GetImage();
    if (!image)
        return;
    image->DrawAt(port, POINT{0, 0});
    const LONG iw = image->GetWidth();
    const LONG ih = image->GetHeight();
    // A frame wider than the image is filled by stretching the image's last 10 columns. With an
    // image 280 wide and a frame of 300, columns 270 to 280 cover 270 to 300. The check for 10
    // keeps the source rectangle from starting below 0.
    if (GetWidth() > iw && iw >= 10) {
        const CRect src(iw - 10, 0, iw, ih);
        image->StretchDraw(port, CRect(iw - 10, 0, GetWidth(), ih), &src);
    }
}

bool CPanePrjInfoFrame::OnLButtonDown(UINT, CPoint point)
{
    // Dragging trades height between the frame and the target, so without a target there is
    // nothing to drag against.
    if (!m_target)
        return false;
    if (!CRect(0, 0, GetWidth(), m_headerHeight).PtInRect(point))
        return false;
    RequestCapture();
    return true;
}

void CPanePrjInfoFrame::OnCaptureStart(UINT, CPoint pressPoint)
{
    m_pressFrame = GetRect();
    m_pressTarget = m_target ? m_target->GetRect() : CRect();
    // Taken in window coordinates because the drag moves this pane's own top; a y relative to the
    // pane would shift along with it.
    m_pressY = PointToWindow(pressPoint).y;
    // The frame can grow by what the target can give up, and not past its height at creation. With
    // a frame of 200, a target of 300 and a minimum of 50, the limit is 450 unless m_maxHeight is
    // lower.
    m_heightLimit = std::min(m_maxHeight, m_pressFrame.Height() + m_pressTarget.Height() - MIN_TARGET_HEIGHT);
}

void CPanePrjInfoFrame::OnCaptureMove(UINT, CPoint point)
{
    if (!m_target)
        return;
    const LONG y = PointToWindow(point).y;
    // Worked out from the rectangles at the press, not the current ones, so moves do not add up
    // rounding or clamping. The bottom stays fixed: a frame from 400 to 600 dragged up by 30
    // becomes 370 to 600.
    LONG top = m_pressFrame.top + (y - m_pressY);
    const LONG bottom = m_pressFrame.bottom;
    if (bottom - top < m_headerHeight)
        top = bottom - m_headerHeight;
    // Checked after the header minimum, so this limit wins if the two ever conflict.
    if (bottom - top > m_heightLimit)
        top = bottom - m_heightLimit;
    SetRect(CRect(m_pressFrame.left, top, m_pressFrame.right, bottom), true);
    CRect target = m_pressTarget;
    // Uses the top after clamping, so the target's bottom edge moves exactly as far as the frame's
    // top and the two stay joined.
    target.bottom += top - m_pressFrame.top;
    m_target->SetRect(target, true);
}

bool CPanePrjInfoFrame::OnMouseWheel(UINT, CPoint point, int axis, double notches)
{
    if (!CRect(0, m_headerHeight, GetWidth(), GetHeight()).PtInRect(point) || axis != 0 || !m_scroller)
        return false;
    // Positive notches lower the position. The cast cuts after the multiplication, so part of a
    // notch still counts: half a notch at a line step of 20 moves 10.
    m_scroller->SetPos(m_scroller->GetPos() - static_cast<LONG>(notches * LINE_STEP));
    return true;
}

// Keeps the frame at the bottom: it moves down or up by the height change and widens by the width
// change, while the target takes up the height change at its bottom edge.
void CPanePrjInfoFrame::Apply(LPane* pane, SIZE newSize, SIZE oldSize) const
{
    const LONG dx = newSize.cx - oldSize.cx;
    const LONG dy = newSize.cy - oldSize.cy;
    CRect frame = pane->GetRect();
    frame.top += dy;
    frame.bottom += dy;
    frame.right += dx;
    if (m_target) {
        CRect target = m_target->GetRect();
        target.bottom += dy;
        if (target.Height() < MIN_TARGET_HEIGHT) {
            // The target stops at its minimum and the frame gives up the shortfall from its top.
            // With a minimum of 60, a target from 0 to 100 and a change of -70, the bottom would
            // be 30; the frame's top drops by a further 30 and the target ends at 60. This must
            // come before target.bottom is overwritten.
            frame.top += target.top + MIN_TARGET_HEIGHT - target.bottom;
            target.bottom = target.top + MIN_TARGET_HEIGHT;
        }
        m_target->SetRect(target, true);
    }
    pane->SetRect(frame, true);
}

CPanePrjInfoBody::CPanePrjInfoBody(LDataStream& stream, LPane* parent) : CPaneImageRollLeft(stream, parent, IMAGE_ID, 10) {}

void CPanePrjInfoBody::OnCreated(LDataStream& stream)
{
    CPaneImageRollLeft::OnCreated(stream);
    LDataStreamPane::BuildPanes(BodyScript(), this);
}

// ---------------------------------------------------------------- items

CPanePrjInfoItem::CPanePrjInfoItem(LDataStream& stream, LPane* parent)
    : LPane(stream, parent), m_self(static_cast<LPaneBase*>(this)), m_online(this)
{
}

// Shared painting for the text items: background, online check, colours and font are settled here,
// so DrawItem need only place and draw its text.
void CPanePrjInfoItem::Paint(LGraphPort* port)
{
    if (!IsTransparent())
        port->FillSolidRect(GetLocalRect(), GetBkColor());
    if (!Online())
        return;
    LGPFontSaver fontSaver(port);
    port->SetColors(TEXT_COLOR, CLR_NONE);
    port->SetFont(&WinFontArial10);
    // CPanePrjInfoRemain draws from this point; the other items move to a baseline of their own
    // first.
    port->MoveTo(0, 0);
    DrawItem(port);
}

CPanePrjInfoClkSrc::CPanePrjInfoClkSrc(LDataStream& stream, LPane* parent)
    : CPanePrjInfoItem(stream, parent), m_source(PRMID_PRJ_CLOCK_SRC, nullptr), m_lock(kClockLock, nullptr)
{
    m_source.SetParent(&Self());
    m_lock.SetParent(&Self());
    SetTransparent(true);
}

// The same wording as DrawItem, as one string, so a change to either must be made in both. A
// non-zero lock value means unlocked: source 2 with lock 0 gives "Video Sync (Locked)". Source 0
// carries no lock note, and an unknown source gives an empty text.
void CPanePrjInfoClkSrc::GetItemText(LVariString& text)
{
    const int source = m_source.GetValue();
    if (source == 0) {
        text = "Opal";
        return;
    }
    if (source != 1 && source != 2) {
        text = "";
        return;
    }
    std::string s = source == 1 ? "Word Clock" : "Video Sync";
    s += m_lock.GetValue() != 0 ? " (Unlocked)" : " (Locked)";
    text = s.c_str();
}

void CPanePrjInfoClkSrc::DrawItem(LGraphPort* port)
{
    port->MoveToBaseline(0, 8);
    const int source = m_source.GetValue();
    if (source == 0) {
        port->DrawText("Opal");
        return;
    }
    if (source != 1 && source != 2)
        return;
    // Drawn in two pieces so that the unlocked note alone gets its own colour; the second piece
    // continues where the first ended.
    port->DrawText(source == 1 ? "Word Clock" : "Video Sync");
    if (m_lock.GetValue() != 0) {
        port->SetTextColor(UNLOCKED_COLOR);
        port->DrawText(" (Unlocked)");
    } else {
        port->DrawText(" (Locked)");
    }
}

CPanePrjInfoClkStatus::CPanePrjInfoClkStatus(LDataStream& stream, LPane* parent)
    : CPanePrjInfoItem(stream, parent), m_freq(PRMID_PRJ_SAMPLE_FREQ, nullptr)
{
    m_freq.SetParent(&Self());
}

void CPanePrjInfoClkStatus::GetItemText(LVariString& text)
{
    // Indexed by the parameter's value, not sorted by rate: 0 is 48, 1 is 96 and 2 is 44.1. Values
    // outside 0 to 2 give an empty text, which DrawItem skips.
    static const char* const kRates[] = {"48", "96", "44.1"};
    const int kind = m_freq.GetValue();
    if (kind < 0 || kind > 2) {
        text = "";
        return;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s kHz", kRates[kind]);
    text = buffer;
}

void CPanePrjInfoClkStatus::DrawItem(LGraphPort* port)
{
    LVariString text;
    GetItemText(text);
    port->MoveToBaseline(0, 8);
    if (text.GetLength() > 0)
        DrawString(port, text);
}

CPanePrjInfoOpalStat::CPanePrjInfoOpalStat(LDataStream& stream, LPane* parent) : CPanePrjInfoItem(stream, parent)
{
    for (int i = 0; i < RCDR_NET_PORTS; ++i) {
        // One link parameter per port, 0x4000 apart, as with the track switches above.
        m_link[i].SetPrm(PrmKeyOf(PRMID_ST_PORT_LINK + i * 0x4000));
        m_link[i].SetParent(&Self());
    }
}

LPCSTR CPanePrjInfoOpalStat::LinkText(int value)
{
    // Values other than 1 and 2, 0 included, read as unplugged.
    return value == 1 ? "Linking..." : value == 2 ? "OK" : "Unplugged";
}

void CPanePrjInfoOpalStat::GetItemText(LVariString& text)
{
    std::string s;
    for (int i = 0; i < RCDR_NET_PORTS; ++i) {
        if (i)
            s += "\n";
        s += LinkText(m_link[i].GetValue());
    }
    text = s.c_str();
}

void CPanePrjInfoOpalStat::DrawItem(LGraphPort* port)
{
    for (int i = 0; i < RCDR_NET_PORTS; ++i) {
        // Rows are placed one by one here; the line breaks in GetItemText are not used for
        // drawing.
        port->MoveToBaseline(0, 8 + 18 * i);
        port->DrawText(LinkText(m_link[i].GetValue()));
    }
}

// ---------------------------------------------------------------- remaining time

CPanePrjInfoRemain::CPanePrjInfoRemain(LDataStream& stream, LPane* parent)
    : CPanePrjInfoItem(stream, parent), m_counter(*this)
{
    // Bound before the values it counts with; binding counts once.
    m_counter.SetPrm(0);
    const std::pair<CPrmListener*, PrmID> children[] = {
        {&m_remain, kRemainTime}, {&m_recTracks, kRecTracks}, {&m_factor1, kFreeFactor1},
        {&m_factor2, kFreeFactor2}, {&m_factor3, kFreeFactor3}, {&m_state, PRMID_ST_REC_STATE},
    };
    for (const auto& [child, id] : children) {
        // The parent is set before the parameter, so anything reported while binding already
        // reaches the counter.
        child->SetParent(&m_counter);
        child->SetPrm(PrmKeyOf(id));
    }
    // All factors are bound by now, so the product starts from their current values.
    UpdateProduct();
}

// Listens to all parameters instead of a single one, because the count depends on a switch per
// track. That is why the constructor can bind it to parameter 0.
void CPanePrjInfoRemain::CountListener::AttachNotifier(LPrmNotifier* notifier)
{
    DetachBucket();
    if (notifier)
        notifier->AttachToAll(this);
}

// Returns true when the count differs from the stored one, so the many parameter changes that
// leave it alone can be told apart.
bool CPanePrjInfoRemain::CountListener::Refresh()
{
    const LONG count = m_item.CountRecordingTracks();
    const bool changed = count != m_item.m_count;
    m_item.m_count = count;
    return changed;
}

void CPanePrjInfoRemain::CountListener::OnChildChanged(LPrmListener* child)
{
    // These two factors go into the stored product. The third is read afresh in GetItemText and
    // needs no update here.
    if (child == &m_item.m_factor1 || child == &m_item.m_factor2)
        m_item.UpdateProduct();
    LPrmListener::OnPrmChanged();
}

LONG CPanePrjInfoRemain::CountRecordingTracks()
{
    const int state = m_state.GetValue();
    LONG count = 0;
    // In states 3 to 5 the count comes from the recorder's own parameter; in other states the
    // record switches that are on are counted.
    if (state >= 3 && state <= 5) {
        count = m_recTracks.GetValue();
    } else {
        LPrmRW* rw = m_counter.GetPrmRW();
        for (int t = 0; t < RCDR_TRACKS; ++t)
            if (rw->GetValue(RecSwitchID(t)) != 0)
                ++count;
    }
    // At least 1, because the remaining time is divided by it.
    return count <= 0 ? 1 : count;
}

void CPanePrjInfoRemain::UpdateProduct()
{
    // Widened before multiplying: 100000 times 100000 is 10000000000, which does not fit in 32
    // bits.
    m_product = static_cast<long long>(m_factor1.GetValue()) * m_factor2.GetValue();
}

void CPanePrjInfoRemain::GetItemText(LVariString& text)
{
    // Tenths of a gigabyte, split into whole and decimal part below: 1234 prints as 123.4.
    // Multiplying before dividing keeps the precision.
    const long long free = m_product * m_factor3.GetValue() / FREE_DIVISOR;
    const LONG count = m_count > 0 ? m_count : 1;
    // The parameter is shared out among the tracks: 14400 with 4 tracks gives 3600, shown as
    // 01:00:00. Hours do not wrap at 24.
    const int seconds = m_remain.GetValue() / count;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d (%lld.%lld GB)", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60, free / 10, free % 10);
    text = buffer;
}

void CPanePrjInfoRemain::DrawItem(LGraphPort* port)
{
    LVariString text;
    GetItemText(text);
    DrawString(port, text);
}

// ---------------------------------------------------------------- disk load

CPanePrjInfoDiskLoad::CPanePrjInfoDiskLoad(LDataStream& stream, LPane* parent)
    : LPane(stream, parent), m_load(static_cast<LPaneBase*>(this))
{
    m_load.SetPrm(PrmKeyOf(kDiskLoad));
}

void CPanePrjInfoDiskLoad::Paint(LGraphPort* port)
{
    int minimum = 0;
    int maximum = 0;
    const int value = m_load.GetRange(minimum, maximum);
    const CRect r = GetLocalRect();
    // The two ends are handled first, so the division below is reached just for a value strictly
    // between the limits; equal limits cannot divide by zero.
    if (value <= minimum) {
        port->FillSolidRect(r, DARK);
        return;
    }
    if (value >= maximum) {
        port->FillSolidRect(r, LIGHT);
        return;
    }
    const LONG w = r.Width() * value / (maximum - minimum);
    port->FillSolidRect(CRect(r.left, r.top, w, r.bottom), LIGHT);
    port->FillSolidRect(CRect(w, r.top, r.right, r.bottom), DARK);
}
