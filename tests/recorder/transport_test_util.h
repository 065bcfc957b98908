// Shared by the transport tests: the project's time code, the song start and the recorder state set in
// the program's model, delivered as the UI tick would, and put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/LPrmListener.h"
#include "recorder/PrmID.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/SongStart.h"
#include "recorder/TimeCode.h"
#include "recorder/TransportCtrl.h"

namespace transtest {

inline bool SameTc(const _tc_hmsf& a, const _tc_hmsf& b)
{
    return CompareTcHmsf(a, b) == 0;
}

inline std::string TcText(const _tc_hmsf& t)
{
    char s[48];
    std::snprintf(s, sizeof s, "%02d:%02d:%02d.%02d", static_cast<int>(t.hours), static_cast<int>(t.minutes),
                  static_cast<int>(t.seconds), static_cast<int>(t.frames));
    return s;
}

// A value arriving in the model (as the receiving read/write object stores it), not yet delivered.
inline void SetModel(PrmID id, int value)
{
    RcdrModelSet(RcdrModelAreas(), id, value);
    GetPrmNotifier().Notify(PrmKeyOf(id));
}

// The UI tick's two notifier flushes.
inline void FlushNotifiers()
{
    GetPrmNotifier().Flush();
    PrmVarNotifier().Flush();
}

// Counts the transport-state notices.
class StateCounter : public CTransportListener {
public:
    void OnTransportChanged() override { ++count; }
    int count = 0;
};

// Counts the play-position notices.
class TimeCounter : public CTransportTimeListener {
public:
    void OnTransportTimeChanged() override { ++count; }
    int count = 0;
};

// Counts the song-start broadcasts it hears.
class SongStartCounter : public CPrmListenerSongStart {
public:
    void OnPrmChanged() override { ++count; }
    int count = 0;
};

// Counts what a child listener tells it.
class ParentCounter : public LPrmListener {
public:
    void OnChildChanged(LPrmListener*) override { ++count; }
    int count = 0;
};

// The program-variable notifier installed, the song-start service and the transport controller started
// on a model with 30 fps, 48 kHz, song start 0 and the transport stopped.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = GetCurPrmVarNotifier();
        SetCurPrmVarNotifier(&PrmVarNotifier());
        SetSongStartReader(nullptr);
        Set(PRMID_PRJ_FRAME_RATE, 0);
        Set(PRMID_PRJ_SAMPLE_FREQ, 0);
        Set(PRMID_SONG_START, 0);
        Set(PRMID_SONG_LENGTH, 0);
        Set(PRMID_ST_REC_STATE, 0);
        Tick();
        GetPrmRwSongStart().Start();
        GetTransportCtrl().Start();
        GetTransportCtrl().ResetTransport();
        Tick();
    }
    void TearDown() override
    {
        Set(PRMID_PRJ_FRAME_RATE, 0);
        Set(PRMID_PRJ_SAMPLE_FREQ, 0);
        Set(PRMID_SONG_START, 0);
        Set(PRMID_SONG_LENGTH, 0);
        Set(PRMID_ST_REC_STATE, 0);
        Tick();
        GetTransportCtrl().ResetTransport();
        Tick();
        SetCurPrmVarNotifier(m_previous);
    }

    static void Set(PrmID id, int value) { SetModel(id, value); }
    static void Tick() { FlushNotifiers(); }

private:
    LPrmNotifier* m_previous = nullptr;
};

}  // namespace transtest
