// Time codes: conversion between the unit's tick positions (48 samples a tick) and
// hours:minutes:seconds.frames labels, for every frame rate and sample rate, drop-frame included.
#pragma once

#include "platform/windef.h"
#include "recorder/SongStart.h"

class LVariString;

// Sample-rate kinds, as the project's sample-rate parameter holds them. Any other value works as SR_48K.
constexpr int SR_48K = 0;
constexpr int SR_96K = 1;
constexpr int SR_44K1 = 2;

// Time-code types. Bit 2 is the drop flag; only TC_30DF and TC_2997DF count drop-frame labels.
// Any other value works as TC_30.
constexpr int TC_30 = 0;
constexpr int TC_2997 = 1;
constexpr int TC_25 = 2;
constexpr int TC_24 = 3;
constexpr int TC_30DF = 4;
constexpr int TC_2997DF = 5;
constexpr int TC_25DF = 6;
constexpr int TC_24DF = 7;

struct _tc_hmsf {
    LONG hours;
    LONG minutes;
    LONG seconds;
    LONG frames;
};

// A position and its labels for one time-code type and sample-rate kind. Plain value.
class CTimeCode {
public:
    CTimeCode() { Init(TC_30, SR_48K); }
    CTimeCode(int type, int kind) { Init(type, kind); }

    // Type, kind and their day lengths; position, frame count and labels 0.
    void Init(int type, int kind);
    // As Init, then the position (reduced to one day) with its frame count and labels.
    void InitAt(DWORD position, int type, int kind);
    // New type: the frame count and labels follow from the position, which stays.
    int SetType(int type);
    // Normalises the labels (carries, hours wrap at 24, drop-frame skip), then frame count and position.
    _tc_hmsf SetHmsf(LONG hours, LONG minutes, LONG seconds, LONG frames);
    _tc_hmsf SetHmsf(const _tc_hmsf& hmsf) { return SetHmsf(hmsf.hours, hmsf.minutes, hmsf.seconds, hmsf.frames); }

    // Position -> frame count, rounded half up.
    void TicksToFrames();
    // Frame count -> position, rounded half up.
    void FramesToTicks();
    // Frame count -> labels.
    void FramesToHmsf();
    // Labels -> frame count.
    void HmsfToFrames();

    _tc_hmsf GetHmsf() const { return {m_hours, m_minutes, m_seconds, m_frames}; }
    // other = other - this, counted in other's frames and wrapped to other's day.
    _tc_hmsf SubtractFrames(CTimeCode& other) const;
    int GetFramesPerSecond() const { return FramesPerSecondOf(m_type); }

    DWORD GetPosition() const { return m_position; }
    DWORD GetFrameCount() const { return m_frameCount; }
    DWORD GetTicksPerDay() const { return m_ticksPerDay; }
    DWORD GetFramesPerDay() const { return m_framesPerDay; }
    int GetType() const { return m_type; }
    int GetSampleRateKind() const { return m_kind; }

    static DWORD TicksPerDayOf(int kind);
    static DWORD FramesPerDayOf(int type);
    static int FramesPerSecondOf(int type);
    // Types 4 and 5: labels skip frames 00 and 01 at every minute not divisible by ten.
    static bool IsDropFrame(int type) { return type == TC_30DF || type == TC_2997DF; }
    // Types 4 to 7.
    static bool HasDropFlag(int type) { return type >= TC_30DF && type <= TC_24DF; }

    DWORD m_position;      // ticks, within one day
    DWORD m_ticksPerDay;
    DWORD m_frameCount;    // frames since 00:00:00.00
    DWORD m_framesPerDay;
    LONG m_hours;
    LONG m_minutes;
    LONG m_seconds;
    LONG m_frames;
    int m_kind;            // sample-rate kind
    int m_type;
};

// A time code in the current project's type and sample rate, with positions relative to a song start.
class CTimeCodeCurPrj : public CTimeCode {
public:
    CTimeCodeCurPrj();
    virtual ~CTimeCodeCurPrj() = default;

    // Song-relative ticks: position - song start, wrapped by one day when the position is below it.
    virtual DWORD GetTicks();
    virtual void SetTicks(DWORD ticks);

    // "hh:mm:ss.ff"
    void FormatHmsf(LVariString& text) const;
    // "hh:mm:ss" of real time at the song-relative position.
    void FormatElapsed(LVariString& text);
    // Accepts only normal-form text (drop-frame skipped labels become frame 02); false leaves the value.
    bool ParseHmsf(LPCSTR text);
    // One frame before the song start.
    void SetFrameBeforeSongStart();
    // Label-wise subtraction; true when the song-relative ticks grew (wrapped past the day start).
    bool SubtractHmsf(const _tc_hmsf& offset);

    DWORD GetSongStart() const { return m_songStart; }
    void SetSongStart(DWORD songStart) { m_songStart = songStart; }

protected:
    DWORD m_songStart = 0;
};

// Where the song start is read from: the song-start service, unless a reader is installed (tests).
// Any thread.
using SongStartReader = DWORD (*)();
void SetSongStartReader(SongStartReader reader);
DWORD ReadSongStart();

// A time code of the current song: the song start is read when it is built and follows the song-start
// service from then on. It is a listener of the service, so build, copy and destroy it on the UI thread
// only; elsewhere use a CTimeCodeCurPrj with ReadSongStart (as GetSongTicks does).
class CTimeCodeCurSong : public CTimeCodeCurPrj, public CPrmListenerSongStart {
public:
    // Position 0.
    CTimeCodeCurSong();
    // Song-relative ticks.
    explicit CTimeCodeCurSong(DWORD ticks);
    explicit CTimeCodeCurSong(const _tc_hmsf& hmsf);
    // The copy joins the service on its own.
    CTimeCodeCurSong(const CTimeCodeCurSong& other);
    // Copies the time code; each keeps its own place in the service's list.
    CTimeCodeCurSong& operator=(const CTimeCodeCurSong& other);

    // The service moved the song start.
    void OnPrmChanged() override;
    // The song start moved: keep the position, take the new start and the project's current type.
    void OnSongStartChanged(DWORD songStart);
};

// The project's time-code type from its frame-rate parameter.
int GetPrjTcType();
// The project's sample-rate parameter as it stands (unknown kinds included).
int GetPrjSampleRate();
