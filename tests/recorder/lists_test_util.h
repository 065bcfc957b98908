// Shared by the list and marker tests: the shown lists reset between tests,
// listeners that count their calls, and an online fixture whose simulated unit
// holds projects, songs and markers (SimLists).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "recorder/GenListManager.h"
#include "recorder/LibMsgManager.h"
#include "recorder/MarkerManager.h"
#include "recorder/RcdrMainWnd.h"
#include "tests/recorder/online_test_util.h"
#include "tests/support/SimLists.h"

namespace liststest {

inline std::string Trimmed(const std::int8_t (&name)[16])
{
    const char* text = reinterpret_cast<const char*>(name);
    std::string s(text, strnlen(text, 16));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The record's name field: space padded, cut at 16.
inline void SetRecordName(std::int8_t (&field)[16], const std::string& name)
{
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), 16));
}

inline _project_info PrjRecord(const std::string& name, std::int32_t size = 0)
{
    _project_info p{};
    SetRecordName(p.name, name);
    p.size = size;
    return p;
}

inline _song_info SongRecord(const std::string& name, std::int32_t length = 0)
{
    _song_info s{};
    SetRecordName(s.name, name);
    s.length = length;
    return s;
}

// Installs the shown lists on the calling thread, named the UI thread for the
// moment when no thread is.
template <class L>
void ShowList(L* list)
{
    const DWORD ui = GetRcdrUiThreadId();
    if (!ui)
        SetRcdrUiThreadId(GetCurrentThreadId());
    if constexpr (std::is_same_v<L, CProjectList>)
        GetPrjListManager().SetList(list);
    else
        GetSongListManager().SetList(list);
    if (!ui)
        SetRcdrUiThreadId(0);
}

inline void ShowProjects(const std::vector<std::string>& names)
{
    auto* list = new CProjectList(static_cast<LONG>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        list->SetEntry(static_cast<LONG>(i), PrjRecord(names[i]));
    ShowList(list);
}

inline void ShowSongs(const std::vector<std::string>& names)
{
    auto* list = new CSongList(static_cast<LONG>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        list->SetEntry(static_cast<LONG>(i), SongRecord(names[i]));
    ShowList(list);
}

inline void ResetShownLists()
{
    ShowProjects({});
    ShowSongs({});
}

template <class L>
std::vector<std::string> EntryNames(const L* list)
{
    std::vector<std::string> out;
    for (LONG i = 0; i < list->GetCount(); ++i)
        out.push_back(Trimmed(list->GetEntry(i)->name));
    return out;
}

inline std::vector<std::string> ShownProjectNames()
{
    return EntryNames(GetPrjListManager().GetList());
}

inline std::vector<std::string> ShownSongNames()
{
    return EntryNames(GetSongListManager().GetList());
}

class PrjListCounter : public CPrjListListener {
public:
    void OnPrjListChanged() override { ++calls; }
    int calls = 0;
};

class SongListCounter : public CSongListListener {
public:
    void OnSongListChanged() override { ++calls; }
    int calls = 0;
};

class MarkerCounter : public CMarkerListener {
public:
    void OnMarkerChanged() override { ++calls; }
    int calls = 0;
};

inline std::vector<SimSong> MakeSongs(const std::string& prefix, int n)
{
    std::vector<SimSong> songs;
    for (int i = 0; i < n; ++i) {
        SimSong s;
        s.name = prefix + " song " + std::to_string(i);
        s.length = 60000 * (i + 1);
        s.start = 1000 * i;
        s.size = 2048 * (i + 1);
        s.date = 0x24061500 + i;
        s.time = 0x00123000;
        s.sampleRate = static_cast<std::int8_t>(i % 3);
        s.tracks = static_cast<std::int8_t>(8 + i);
        songs.push_back(std::move(s));
    }
    return songs;
}

inline std::vector<SimProject> MakeProjects(int n, int songsEach)
{
    std::vector<SimProject> projects;
    for (int i = 0; i < n; ++i) {
        SimProject p;
        p.name = "Project " + std::string(1, static_cast<char>('A' + i));
        p.size = 100000 * (i + 1);
        p.date = 0x24060100 + i;
        p.time = 0x00090000 + i;
        p.sampleRate = static_cast<std::int8_t>(i % 2);
        p.songs = MakeSongs(p.name, songsEach);
        projects.push_back(std::move(p));
    }
    return projects;
}

// Online with a unit whose media SimLists keeps.
class ListsTest : public onlinetest::OnlineTest {
protected:
    void SetUp() override
    {
        ResetShownLists();
        for (int f = 0; f < CLibMsgManager::FLAG_COUNT; ++f)
            GetLibMsgManager().TakeFlag(f);
        OnlineTest::SetUp();
        if (HasFatalFailure())
            return;
        lists = std::make_unique<SimLists>(unit->unit);
    }

    void TearDown() override
    {
        OnlineTest::TearDown();
        ResetShownLists();
    }

    // Nothing moves any more until the clock does: the MIDI traffic, the list
    // worker and the window's queue are all done.
    void Quiet()
    {
        for (int round = 0; round < 1000; ++round) {
            Settle();
            WaitWorkerIdle();
            Settle();
            if (wnd->Pump() == 0)
                return;
        }
        FAIL() << "never quiet";
    }

    // What is under way is finished first (a dump the worker still applies
    // sets its flags before the ticks), then simulated time tick by tick,
    // each tick's work done before the next: the list worker handles what a
    // periodical posted before the next periodical looks at its flags.
    void Step(DWORD ms = 100)
    {
        Quiet();
        for (DWORD t = 0; t < ms; t += HeadlessMainWnd::kTimerMs) {
            PlatformAdvanceClock(HeadlessMainWnd::kTimerMs);
            Quiet();
        }
    }

    // Online, with every list and entry the unit hands over fetched.
    void GoOnlineAndFetch()
    {
        GoOnline();
        Step(300);
    }

    static CProjectList* ShownProjects() { return GetPrjListManager().GetList(); }
    static CSongList* ShownSongs() { return GetSongListManager().GetList(); }

    std::unique_ptr<SimLists> lists;
};

}  // namespace liststest
