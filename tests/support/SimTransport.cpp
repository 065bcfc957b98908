/*
 * Keeps a play position that is computed, not ticked: a stored position plus the time since the
 * run began, wrapped at one day. MMC commands, transport requests and the unit's own calls change
 * status and position under the unit's lock and queue the reports. The public calls send after
 * leaving their lock scope, while the On handlers leave sending to the recorder. Rates, song start
 * and song length are read from the unit's memory at each use.
 */
#include "tests/support/SimTransport.h"

#include <mutex>

#include "platform/mmtimer.h"
#include "tests/support/SimAddressMap.h"

namespace {

// Blocks of the unit's memory the transport uses (area, block).
constexpr int kStatusBlock = 22;       // system temporary: recorder state
constexpr int kPreviewBlock = 20;      // system temporary: preview
constexpr int kAbBlock = 2;            // system temporary: A-B state
constexpr int kPlayModeBlock = 18;     // project: play mode
constexpr int kFrameRateBlock = 7;     // project: 0 30, 1 29.97 drop, 2 29.97, 3 25, 4 24
constexpr int kSampleRateBlock = 4;    // project: 0 48 kHz, 1 96 kHz, 2 44.1 kHz
constexpr int kSongLengthBlock = 1;    // song
constexpr int kSongStartBlock = 2;     // song

constexpr uint8_t kMmcStop = 0x01;
constexpr uint8_t kMmcDeferredPlay = 0x03;
constexpr uint8_t kMmcRecordStrobe = 0x06;

// The frame rate is an exact fraction, 30000/1001 for 29.97, while labels count nominal frames to
// the second; drop changes only the labelling.
struct Rate {
    uint64_t num;    // frames per second = num / den
    uint64_t den;
    uint32_t nominal;
    bool drop;
    int code;        // MTC rate bits
};

Rate RateOf(int frameRate)
{
    switch (frameRate) {
    case 1:
        return {30000, 1001, 30, true, 2};
    case 2:
        return {30000, 1001, 30, false, 3};
    case 3:
        return {25, 1, 25, false, 1};
    case 4:
        return {24, 1, 24, false, 0};
    default:
        return {30, 1, 30, false, 3};
    }
}

}  // namespace

SimTransport::SimTransport(SimRecorder& unit, ClockFn clock) : m_unit(unit), m_clock(std::move(clock))
{
    m_unit.AddExtension(this);
    PlatformAddClockListener(this);
}

SimTransport::~SimTransport()
{
    PlatformRemoveClockListener(this);
    m_unit.RemoveExtension(this);
}

// ---- state ----

uint32_t SimTransport::NowMs() const
{
    return m_clock ? m_clock() : static_cast<uint32_t>(timeGetTime());
}

// A block missing from the address map reads as 0, which the rate lookups turn into 30 frames and
// 48 kHz.
int32_t SimTransport::Memory(int area, int block) const
{
    const int pos = SimMap::FindPosition(area, block, 0);
    return pos < 0 ? 0 : m_unit.Value(area, 0, pos);
}

// Needs the unit's lock, as it queues. The report goes out even when the value is unchanged, but
// not when nothing was stored.
void SimTransport::SetMemory(int area, int block, int32_t value)
{
    const int pos = SimMap::FindPosition(area, block, 0);
    if (pos < 0 || !m_unit.SetValue(area, 0, pos, value))
        return;
    QueueParameters(m_unit, area, 0, pos, SimMap::RowAt(area, pos).size);
}

uint32_t SimTransport::SampleRate() const
{
    switch (Memory(SimMap::kProject, kSampleRateBlock)) {
    case 1:
        return 96000;
    case 2:
        return 44100;
    default:
        return 48000;
    }
}

// A tick is 48 samples, so a day has 86,400,000 ticks at 48 kHz (one per millisecond) and
// 79,380,000 at 44.1 kHz.
uint32_t SimTransport::TicksPerDay() const
{
    std::lock_guard lock(Mutex(m_unit));
    return static_cast<uint32_t>(uint64_t(86400) * SampleRate() / 48);
}

int SimTransport::RateCode() const
{
    std::lock_guard lock(Mutex(m_unit));
    return RateOf(Memory(SimMap::kProject, kFrameRateBlock)).code;
}

SimTransport::Labels SimTransport::LabelsOf(uint32_t ticks) const
{
    std::lock_guard lock(Mutex(m_unit));
    const Rate r = RateOf(Memory(SimMap::kProject, kFrameRateBlock));
    // Frames the unit has counted: the frame it is in.
    uint64_t frames = uint64_t(ticks) * 48 * r.num / (uint64_t(SampleRate()) * r.den);
    if (r.drop) {
        // Labels skip frames 00 and 01 of every minute but each tenth.
        const uint64_t tens = frames / 17982;
        const uint64_t rest = frames % 17982;
        // Ten minutes hold 18000 - 18 = 17982 real frames and a dropping minute 1798. Frame 1800
        // gives (1800 - 2) / 1798 = 1, so it is labelled as 1802, which is 00:01:00:02. The test
        // for rest > 1 keeps the unsigned subtraction from wrapping.
        frames += 18 * tens + (rest > 1 ? 2 * ((rest - 2) / 1798) : 0);
    }
    const uint64_t seconds = frames / r.nominal;
    return {static_cast<uint8_t>(seconds / 3600 % 24), static_cast<uint8_t>(seconds / 60 % 60),
            static_cast<uint8_t>(seconds % 60), static_cast<uint8_t>(frames % r.nominal)};
}

SimBytes SimTransport::FullFrameOf(uint32_t ticks) const
{
    const Labels l = LabelsOf(ticks);
    // The rate code sits above the five hour bits: code 3 and hour 1 make 61 hex.
    const uint8_t hour = static_cast<uint8_t>(RateCode() << 5 | l[0]);
    return {0xF0, 0x7F, 0x7F, 0x01, 0x01, hour, l[1], l[2], l[3], 0xF7};
}

SimBytes SimTransport::LocateOf(uint32_t ticks) const
{
    const Labels l = LabelsOf(ticks);
    const uint8_t hour = static_cast<uint8_t>(RateCode() << 5 | l[0]);
    return {0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, hour, l[1], l[2], l[3], 0x00, 0xF7};
}

uint32_t SimTransport::PositionLocked() const
{
    if (!m_running)
        return m_position;
    // Milliseconds to ticks: 1000 ms at 44.1 kHz is 918, rounded down. The unsigned difference
    // stays right when the 32-bit clock wraps once.
    const uint64_t ran = uint64_t(NowMs() - m_runStartMs) * SampleRate() / 48000;
    return static_cast<uint32_t>((m_position + ran) % TicksPerDay());
}

int SimTransport::Status() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_status;
}

bool SimTransport::IsRunning() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_running;
}

uint32_t SimTransport::Position() const
{
    std::lock_guard lock(Mutex(m_unit));
    return PositionLocked();
}

uint32_t SimTransport::SongPosition() const
{
    std::lock_guard lock(Mutex(m_unit));
    const uint32_t start = static_cast<uint32_t>(Memory(SimMap::kSong, kSongStartBlock));
    const uint32_t pos = PositionLocked();
    // A song may run past midnight: start 86,399,000 and position 500 at 48 kHz give 1500.
    return pos >= start ? pos - start : pos + TicksPerDay() - start;
}

void SimTransport::SetStatusLocked(int status)
{
    m_status = status;
    SetMemory(SimMap::kSystemTemp, kStatusBlock, status);
}

// Does nothing when already running, so a punch-in keeps the run's start time and sends no second
// full frame.
void SimTransport::StartRunning()
{
    if (m_running)
        return;
    m_running = true;
    m_runStartMs = NowMs();
    QueueMessage(m_unit, FullFrameOf(m_position));
    m_lastSent = LabelsOf(m_position);
    m_sentAny = true;
}

void SimTransport::StopRunning()
{
    if (!m_running)
        return;
    // Must come before the flag is cleared, since PositionLocked returns the old m_position once
    // m_running is false.
    m_position = PositionLocked();
    m_running = false;
}

void SimTransport::LocateLocked(uint32_t ticks)
{
    m_position = ticks % TicksPerDay();
    // Restarting the elapsed time keeps a running transport from adding the time before the locate
    // to the new position.
    m_runStartMs = NowMs();
    QueueMessage(m_unit, LocateOf(m_position));
    m_lastSent = LabelsOf(m_position);
    m_sentAny = true;
}

// ---- the unit speaking on its own ----

void SimTransport::SetStatus(int status)
{
    {
        std::lock_guard lock(Mutex(m_unit));
        SetStatusLocked(status);
        // Other statuses, such as kRecBlink, leave the transport running or stopped as it was.
        if (status == kPlay || status == kRec)
            StartRunning();
        else if (status == kStop)
            StopRunning();
    }
    m_unit.ReleaseDue();   // sends what was queued
}

void SimTransport::Locate(uint32_t ticks)
{
    {
        std::lock_guard lock(Mutex(m_unit));
        LocateLocked(ticks);
    }
    // Called outside the lock scope, because the send callback may block or call back.
    m_unit.ReleaseDue();
}

void SimTransport::SendFullFrame()
{
    SimBytes m;
    {
        std::lock_guard lock(Mutex(m_unit));
        const uint32_t pos = PositionLocked();
        m = FullFrameOf(pos);
        m_lastSent = LabelsOf(pos);
        m_sentAny = true;
    }
    m_unit.SendMessage(m);
}

// Sends at most one full frame per call, for the current position; frames passed since the last
// call are not made up.
void SimTransport::Poll()
{
    SimBytes m;
    {
        std::lock_guard lock(Mutex(m_unit));
        if (!m_running)
            return;
        const uint32_t pos = PositionLocked();
        const Labels l = LabelsOf(pos);
        if (m_sentAny && l == m_lastSent)
            return;
        m = FullFrameOf(pos);
        m_lastSent = l;
        m_sentAny = true;
    }
    m_unit.SendMessage(m);
}

// ---- what the program sends ----

void SimTransport::OnMmc(SimRecorder&, const uint8_t* body, size_t n)
{
    if (n < 4)
        return;
    switch (body[3]) {
    case kMmcStop:
        // Must be checked before SetStatusLocked(kStop) overwrites the status. With start 1000,
        // position 6000 and length 4000 the new length is 5000.
        if (m_status == kRec) {
            // What was recorded past the song's end lengthens it.
            const uint32_t start = static_cast<uint32_t>(Memory(SimMap::kSong, kSongStartBlock));
            const uint32_t pos = PositionLocked();
            const uint32_t rel = pos >= start ? pos - start : pos + TicksPerDay() - start;
            if (rel > static_cast<uint32_t>(Memory(SimMap::kSong, kSongLengthBlock)))
                SetMemory(SimMap::kSong, kSongLengthBlock, static_cast<int32_t>(rel));
        }
        StopRunning();
        SetStatusLocked(kStop);
        break;
    case kMmcDeferredPlay:
        // Play is ignored while playing or recording. The status report is queued before the full
        // frame that StartRunning adds.
        if (m_status == kRecBlink) {
            SetStatusLocked(kRec);
            StartRunning();
        } else if (m_status == kStop) {
            SetStatusLocked(kPlay);
            StartRunning();
        }
        break;
    case kMmcRecordStrobe:
        if (m_status == kPlay)
            SetStatusLocked(kRec);       // punch in
        else if (m_status == kStop)
            SetStatusLocked(kRecBlink);  // armed: play starts recording
        else if (m_status == kRecBlink)
            SetStatusLocked(kStop);
        break;
    default:
        break;
    }
}

void SimTransport::OnTransportRequest(SimRecorder&, const uint8_t* data, size_t n)
{
    if (n == 0)
        return;
    const uint32_t start = static_cast<uint32_t>(Memory(SimMap::kSong, kSongStartBlock));
    switch (data[0]) {
    case 4:   // to the song's start
    case 7:
        LocateLocked(start);
        break;
    case 8:   // to the song's end
        LocateLocked(start + static_cast<uint32_t>(Memory(SimMap::kSong, kSongLengthBlock)));
        break;
    case 10:
    case 11:
        SetMemory(SimMap::kSystemTemp, kPreviewBlock, data[0] == 10 ? 1 : 0);
        break;
    case 14:
        if (n >= 2)
            SetMemory(SimMap::kProject, kPlayModeBlock, data[1]);
        break;
    case 15:  // A-B: off, A set (blinking), A-B on
        SetMemory(SimMap::kSystemTemp, kAbBlock, (Memory(SimMap::kSystemTemp, kAbBlock) + 1) % 3);
        break;
    case 17:
        if (n >= 5) {
            // Four 7-bit bytes, high first, relative to the song's start: 00 00 07 68 is 7 * 128 +
            // 104 = 1000. The largest value exceeds a day, hence the wrap below.
            const uint32_t rel = uint32_t(data[1]) << 21 | uint32_t(data[2]) << 14 | uint32_t(data[3]) << 7 | data[4];
            LocateLocked(static_cast<uint32_t>((uint64_t(start) + rel) % TicksPerDay()));
        }
        break;
    case 22:  // connect: where the transport stands
        // Storing the unchanged status is what queues its report; the full frame then follows.
        SetStatusLocked(m_status);
        QueueMessage(m_unit, FullFrameOf(PositionLocked()));
        break;
    default:
        break;   // markers, songs, tracks: other extensions
    }
}
