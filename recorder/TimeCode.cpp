/*
 * Converts between a position in the day in ticks, a frame count and hour-minute-second-frame
 * labels, using integer ratios. An object holds all three forms at once, so a change to one has to
 * be followed by the conversions that renew the others; the frame count is the link between ticks
 * and labels. The project variant measures ticks from a song start and formats and parses text.
 * The song variant takes that start from the song-start service and relabels itself when it moves.
 */
#include "recorder/TimeCode.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/LVariString.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/SongStart.h"

namespace {

struct Ratio {
    std::uint64_t c;
    std::uint64_t b;
};

// Column by sample-rate kind: 48 kHz, 96 kHz, 44.1 kHz.
int KindIndex(int kind)
{
    // The kind itself serves as the column number, so the SR_ values must match the column order.
    // An unknown kind counts as 48 kHz.
    return (kind == SR_96K || kind == SR_44K1) ? kind : SR_48K;
}

// Row by frame rate: 30, 29.97, 25, 24.
int RateIndex(int type)
{
    // Drop-frame types share a row with their plain forms, because dropping skips labels and
    // leaves a frame's length alone. TC_30DF falls under the default.
    switch (type) {
    case TC_2997:
    case TC_2997DF:
        return 1;
    case TC_25:
    case TC_25DF:
        return 2;
    case TC_24:
    case TC_24DF:
        return 3;
    default:
        return 0;
    }
}

// Twice the frames per tick.
constexpr Ratio kFramesPerTick2[4][3] = {
    {{3, 50}, {3, 100}, {16, 245}},
    {{60, 1001}, {30, 1001}, {3200, 49049}},
    {{1, 20}, {1, 40}, {8, 147}},
    {{6, 125}, {3, 125}, {64, 1225}},
};

// Twice the ticks per frame.
constexpr Ratio kTicksPerFrame2[4][3] = {
    {{200, 3}, {400, 3}, {245, 4}},
    {{1001, 15}, {2002, 15}, {49049, 800}},
    {{80, 1}, {160, 1}, {147, 2}},
    {{250, 3}, {500, 3}, {1225, 16}},
};

// floor(n * c / b), then halved rounding half up.
std::uint64_t ScaleHalfUp(std::uint64_t n, const Ratio& r)
{
    // The tables hold doubled values, so the lowest bit of the quotient is the half: 50 ticks at
    // 30 frames and 48 kHz give 50 x 3 / 50 = 3, then 1 + 1 = 2 frames. The product needs 64 bits:
    // a day of 86,400,000 ticks times 60 exceeds 32.
    const std::uint64_t q = n * r.c / r.b;
    return (q >> 1) + (q & 1);
}

// (a - b) modulo m, never negative.
DWORD WrapDiff(std::int64_t a, std::int64_t b, DWORD m)
{
    if (m == 0)
        return 0;
    // The remainder keeps the sign of the difference, hence the correction below: 3 - 10 gives -7,
    // then m - 7.
    std::int64_t d = (a - b) % static_cast<std::int64_t>(m);
    if (d < 0)
        d += m;
    return static_cast<DWORD>(d);
}

std::atomic<SongStartReader> g_songStartReader{nullptr};

}  // namespace

// ---------------------------------------------------------------------------
// CTimeCode

DWORD CTimeCode::TicksPerDayOf(int kind)
{
    // A tick is 48 samples at each rate, so a second has 1000, 2000 or 918.75 ticks.
    switch (KindIndex(kind)) {
    case SR_96K:
        return 172800000;
    case SR_44K1:
        return 79380000;
    default:
        return 86400000;
    }
}

DWORD CTimeCode::FramesPerDayOf(int type)
{
    switch (type) {
    case TC_25:
    case TC_25DF:
        return 2160000;
    case TC_24:
    case TC_24DF:
        return 2073600;
    case TC_30DF:
    case TC_2997DF:
        // This is 24 x 107,892 labels: nine of every ten minutes lose two, leaving 17,982 in ten
        // minutes.
        return 2589408;
    default:
        return 2592000;
    }
}

int CTimeCode::FramesPerSecondOf(int type)
{
    switch (type) {
    case TC_25:
    case TC_25DF:
        return 25;
    case TC_24:
    case TC_24DF:
        return 24;
    default:
        // The 29.97 types label 30 frames to a second too; their true rate is in the ratio tables.
        return 30;
    }
}

void CTimeCode::Init(int type, int kind)
{
    m_type = type;
    m_framesPerDay = FramesPerDayOf(type);
    m_kind = kind;
    m_ticksPerDay = TicksPerDayOf(kind);
    m_position = 0;
    m_frameCount = 0;
    m_hours = m_minutes = m_seconds = m_frames = 0;
}

void CTimeCode::InitAt(DWORD position, int type, int kind)
{
    Init(type, kind);
    m_position = position % m_ticksPerDay;
    // The labels come from the frame count, so the order matters. The position is not moved to the
    // start of its frame.
    TicksToFrames();
    FramesToHmsf();
}

int CTimeCode::SetType(int type)
{
    m_type = type;
    m_framesPerDay = FramesPerDayOf(type);
    TicksToFrames();
    FramesToHmsf();
    return m_type;
}

_tc_hmsf CTimeCode::SetHmsf(LONG hours, LONG minutes, LONG seconds, LONG frames)
{
    // Excess is carried upward and the hours wrap at 24. The fields should not be negative, since
    // C++ division rounds toward zero.
    const LONG fps = GetFramesPerSecond();
    seconds += frames / fps;
    frames %= fps;
    minutes += seconds / 60;
    seconds %= 60;
    hours = (hours + minutes / 60) % 24;
    minutes %= 60;
    // Frames 00 and 01 do not exist at the start of a minute that is not a multiple of ten, so
    // 00:01:00.00 becomes 00:01:00.02.
    if (IsDropFrame(m_type) && frames < 2 && seconds == 0 && minutes % 10 != 0)
        frames = 2;
    m_hours = hours;
    m_minutes = minutes;
    m_seconds = seconds;
    m_frames = frames;
    HmsfToFrames();
    FramesToTicks();
    return GetHmsf();
}

void CTimeCode::TicksToFrames()
{
    m_frameCount = static_cast<DWORD>(ScaleHalfUp(m_position, kFramesPerTick2[RateIndex(m_type)][KindIndex(m_kind)]));
}

void CTimeCode::FramesToTicks()
{
    m_position = static_cast<DWORD>(ScaleHalfUp(m_frameCount, kTicksPerFrame2[RateIndex(m_type)][KindIndex(m_kind)]));
}

void CTimeCode::FramesToHmsf()
{
    const DWORD n = m_frameCount;
    if (IsDropFrame(m_type)) {
        m_hours = static_cast<LONG>(n / 107892 % 24);
        const DWORD r = n % 107892;
        LONG minutes = static_cast<LONG>(10 * (r / 17982));
        DWORD m = r % 17982;
        // The first minute of a ten-minute block has 1800 labels and the other nine have 1798; the
        // 2 allows for that difference. Frame 1800 gives k = 1 and m = 2, which is 00:01:00.02.
        if (m >= 1800) {
            const DWORD k = (m - 2) / 1798;
            m -= 1798 * k;
            minutes += static_cast<LONG>(k);
        }
        m_minutes = minutes;
        m_seconds = static_cast<LONG>(m / 30);
        m_frames = static_cast<LONG>(m % 30);
        return;
    }
    const DWORD fps = static_cast<DWORD>(GetFramesPerSecond());
    const DWORD fpm = fps * 60;
    m_frames = static_cast<LONG>(n % fps);
    m_seconds = static_cast<LONG>(n / fps % 60);
    m_minutes = static_cast<LONG>(n / fpm % 60);
    m_hours = static_cast<LONG>(n / fpm / 60 % 24);
}

void CTimeCode::HmsfToFrames()
{
    const LONG s = m_seconds + 60 * m_minutes + 3600 * m_hours;
    LONG n;
    // Takes off 18 labels per full ten minutes and 2 per minute after that. 00:01:00.02 gives 2 +
    // 2 x (900 - 1) = 1800, the inverse of FramesToHmsf.
    if (IsDropFrame(m_type))
        n = m_frames + 2 * (15 * s - 9 * (m_minutes / 10 + 6 * m_hours) - m_minutes % 10);
    else
        n = GetFramesPerSecond() * s + m_frames;
    m_frameCount = static_cast<DWORD>(n);
}

// The result, other minus this, is written into other and wrapped within its day. Both should have
// the same frame rate, or the counts are not comparable.
_tc_hmsf CTimeCode::SubtractFrames(CTimeCode& other) const
{
    const DWORD fpd = other.m_framesPerDay;
    other.m_frameCount = WrapDiff(other.m_frameCount, m_frameCount % fpd, fpd);
    other.FramesToHmsf();
    other.FramesToTicks();
    return other.GetHmsf();
}

// ---------------------------------------------------------------------------
// CTimeCodeCurPrj

CTimeCodeCurPrj::CTimeCodeCurPrj() : CTimeCode(GetPrjTcType(), GetPrjSampleRate()) {}

DWORD CTimeCodeCurPrj::GetTicks()
{
    // The unsigned difference may wrap below zero, and adding the day undoes that: at 48 kHz,
    // position 500 with start 86,399,000 gives 1500.
    DWORD ticks = m_position - m_songStart;
    if (m_position < m_songStart)
        ticks += m_ticksPerDay;
    return ticks;
}

void CTimeCodeCurPrj::SetTicks(DWORD ticks)
{
    // Summed wide so that a large start cannot wrap the sum before the day does.
    m_position = static_cast<DWORD>((std::uint64_t(ticks) + m_songStart) % m_ticksPerDay);
    TicksToFrames();
    FramesToHmsf();
}

void CTimeCodeCurPrj::FormatHmsf(LVariString& text) const
{
    text.Format("%02d:%02d:%02d.%02d", m_hours, m_minutes, m_seconds, m_frames);
}

void CTimeCodeCurPrj::FormatElapsed(LVariString& text)
{
    std::uint64_t rate = 48000;
    if (m_kind == SR_96K)
        rate = 96000;
    else if (m_kind == SR_44K1)
        rate = 44100;
    // With 48 samples to a tick, 90,000 ticks at 48 kHz are 90 seconds, shown as 00:01:30. Part
    // seconds are cut off.
    const std::uint64_t seconds = std::uint64_t(GetTicks()) * 48 / rate;
    text.Format("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
}

namespace {

// One field of the typed text: present when its separator (or the text) reached it.
struct TcField {
    std::string text;
    bool present = false;
};

// An empty string passes here; the comparison at the end of ParseHmsf turns it down.
bool AllDigits(const std::string& s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

bool CTimeCodeCurPrj::ParseHmsf(LPCSTR text)
{
    if (!text)
        return false;
    std::string clean(text);
    for (char& c : clean)
        if (c == ' ' || c == '_')
            c = '0';

    // hours ':' minutes ':' seconds '.' frames; a field without its separator runs to the end.
    TcField fields[4];
    const char seps[3] = {':', ':', '.'};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        fields[i].present = true;
        if (i == 3) {
            fields[i].text = clean.substr(pos);
            break;
        }
        const std::size_t hit = clean.find(seps[i], pos);
        if (hit == std::string::npos) {
            fields[i].text = clean.substr(pos);
            break;
        }
        fields[i].text = clean.substr(pos, hit - pos);
        pos = hit + 1;
    }

    // Only digits: a sign or any other character would let the labels leave the day.
    LONG v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (!fields[i].present)
            continue;
        if (!AllDigits(fields[i].text))
            return false;
        // Hours, minutes and seconds of the normal form have two digits; longer ones could only overflow.
        if (i < 3 && fields[i].text.size() > 2)
            return false;
        v[i] = LStrToLong(fields[i].text.c_str());
    }

    // The normal form in the project's current time code. The labels do not depend on the song start,
    // so no song time code (a listener of the song-start service) is needed.
    CTimeCodeCurPrj normal;
    normal.SetHmsf(v[0], v[1], v[2], v[3]);
    LVariString formatted;
    normal.FormatHmsf(formatted);
    std::string expect(formatted.GetText());
    // SetHmsf moves a dropped label such as 00:01:00.00 to .02, so the last digit is left out of
    // the comparison and the entry is accepted.
    if (HasDropFlag(m_type) && v[3] < 2) {
        const std::size_t n = expect.size() - 1;
        expect.resize(n);
        if (clean.size() > n)
            clean.resize(n);
    }
    // Refuses whatever SetHmsf had to carry or complete: 00:61:00.00 became 01:01:00.00, and text
    // without a frame field is too short. The object is still unchanged here.
    if (clean != expect)
        return false;
    SetHmsf(v[0], v[1], v[2], v[3]);
    return true;
}

void CTimeCodeCurPrj::SetFrameBeforeSongStart()
{
    m_position = m_songStart;
    TicksToFrames();
    // From frame 0 this wraps to the last frame of the day, 23:59:59.29 at 30 frames.
    m_frameCount = WrapDiff(m_frameCount, 1, m_framesPerDay);
    FramesToHmsf();
    FramesToTicks();
}

bool CTimeCodeCurPrj::SubtractHmsf(const _tc_hmsf& offset)
{
    const DWORD before = GetTicks();
    const LONG fps = GetFramesPerSecond();
    LONG h = m_hours - offset.hours;
    LONG m = m_minutes - offset.minutes;
    LONG s = m_seconds - offset.seconds;
    LONG f = m_frames - offset.frames;
    // Repeats because stepping back over two dropped labels can make the frames negative again. In
    // drop-frame, 00:02:00.05 less 00:01:00.04 first gives the missing 00:01:00.01; f becomes -1
    // and the next pass ends at 00:00:59.29.
    for (;;) {
        if (f < 0) {
            s -= 1;
            f += fps;
        }
        if (s < 0)
            m -= 1;
        if (m < 0) {
            h -= 1;
            m += 60;
        }
        if (h < 0)
            h += 24;
        if (s < 0)
            s += 60;
        if (!(HasDropFlag(m_type) && f <= 1 && m % 10 != 0 && s == 0))
            break;
        f -= 2;
    }
    SetHmsf(h, m, s, f);
    // Brings the position back into the day. In plain 29.97 the label 23:59:59.29 converts to
    // 86,486,367 ticks at 48 kHz, more than the day's 86,400,000.
    SetTicks(GetTicks());
    // A result later than the old time means the subtraction went below the song start and wrapped
    // round.
    return GetTicks() > before;
}

// ---------------------------------------------------------------------------
// CTimeCodeCurSong

void SetSongStartReader(SongStartReader reader)
{
    g_songStartReader.store(reader, std::memory_order_release);
}

DWORD ReadSongStart()
{
    const SongStartReader reader = g_songStartReader.load(std::memory_order_acquire);
    // Without a reader the service is asked, and its getter reports a use before the singletons
    // are built.
    return reader ? reader() : GetPrmRwSongStart().GetSongStart();
}

CTimeCodeCurSong::CTimeCodeCurSong()
{
    m_songStart = ReadSongStart();
}

CTimeCodeCurSong::CTimeCodeCurSong(DWORD ticks)
{
    // Has to come before SetTicks, which adds the song start to the ticks.
    m_songStart = ReadSongStart();
    CTimeCodeCurPrj::SetTicks(ticks);
}

CTimeCodeCurSong::CTimeCodeCurSong(const _tc_hmsf& hmsf)
{
    m_songStart = ReadSongStart();
    SetHmsf(hmsf);
}

// The copy takes over the time but joins the service as a listener of its own.
CTimeCodeCurSong::CTimeCodeCurSong(const CTimeCodeCurSong& other) : CTimeCodeCurPrj(other), CPrmListenerSongStart()
{
}

CTimeCodeCurSong& CTimeCodeCurSong::operator=(const CTimeCodeCurSong& other)
{
    // Assigns the time alone; this object's registration as a listener stays as it is.
    CTimeCodeCurPrj::operator=(other);
    return *this;
}

void CTimeCodeCurSong::OnPrmChanged()
{
    OnSongStartChanged(ReadSongStart());
}

void CTimeCodeCurSong::OnSongStartChanged(DWORD songStart)
{
    m_songStart = songStart;
    // The position in the day stays, so the ticks counted from the song start shift instead.
    // SetType also takes up the project's current frame rate.
    SetType(GetPrjTcType());
}

// ---------------------------------------------------------------------------
// Project helpers

int GetPrjTcType()
{
    // Codes outside 1 to 4 count as 30 frames without drop.
    switch (RcdrModelGet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE)) {
    case 1:
        return TC_2997DF;
    case 2:
        return TC_2997;
    case 3:
        return TC_25;
    case 4:
        return TC_24;
    default:
        return TC_30;
    }
}

int GetPrjSampleRate()
{
    return RcdrModelGet(RcdrModelAreas(), PRMID_PRJ_SAMPLE_FREQ);
}
