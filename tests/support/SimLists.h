// The simulated unit's media: its projects, the songs of each project with
// their markers, the list counters, the single-entry dumps (library requests
// 18 and 21) and the project-control operations with their results.
//
// Attach it to a SimRecorder; it keeps the unit's memory in step: the
// project-list and song-list counters, the loaded project's name and sample
// rate, the loaded song's name, length and start and its markers (so the
// song dump carries them).
//
// Project control answers with data sets to 09 00 code 00 of two bytes, kind
// and value: the range (0, steps), each position (1, 1..steps), then the
// changed counters and names, then the end (2, result code; 0 success).
// A create loads the new project. A save, a load or a create that works
// clears the unit's edit flag (reported before the end when it was set).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/SimRecorder.h"

struct SimMarker {
    int number = 0;          // 0-99
    int32_t position = 0;    // ticks from the song start
    std::string name;
};

struct SimSong {
    std::string name;
    int32_t length = 0;
    int32_t start = 0;
    int32_t size = 0;
    int32_t date = 0;
    int32_t time = 0;
    int8_t sampleRate = 0;
    int8_t tracks = 0;
    std::vector<SimMarker> markers;
};

struct SimProject {
    std::string name;
    int32_t size = 0;
    int32_t date = 0;
    int32_t time = 0;
    int8_t sampleRate = 0;
    std::vector<SimSong> songs;
};

class SimLists : public SimRecorderExt {
public:
    static constexpr uint8_t kPrjEntry = 0x12;
    static constexpr uint8_t kSongEntry = 0x15;
    // The code a failed load of an index outside the list ends with.
    static constexpr int kFailNoSuchEntry = 1;

    explicit SimLists(SimRecorder& unit);
    ~SimLists() override;
    SimLists(const SimLists&) = delete;
    SimLists& operator=(const SimLists&) = delete;

    // The media. The loaded project and song (-1: none) go into the unit's memory; nothing is sent.
    void SetProjects(std::vector<SimProject> projects, int current = 0, int currentSong = 0);
    std::vector<SimProject> Projects() const;
    int CurrentProject() const;
    int CurrentSong() const;
    // The loaded project's songs.
    std::vector<SimSong> Songs() const;
    // Changes an entry in place (memory follows when it is the loaded one); nothing is sent.
    void ChangeProject(int index, const std::function<void(SimProject&)>& change);
    void ChangeSong(int index, const std::function<void(SimSong&)>& change);
    // Adds projects or songs of the loaded project at the end; nothing is sent.
    void AddProject(SimProject project);
    void AddSong(SimSong song);

    // The unit speaking: the four counters, as after a change on its own panel.
    void SendCounters();
    // One entry dump, asked for or not (an index outside the list sends nothing).
    void SendEntry(uint8_t type, int index);

    // Entry requests, in the order received.
    std::vector<int> EntryRequests(uint8_t type) const;
    void ClearEntryRequests();
    // While held, entry requests are kept unanswered; ReleaseEntries answers the oldest n (all: -1).
    void HoldEntries(bool hold);
    size_t HeldEntryCount() const;
    void ReleaseEntries(int n = -1);
    // Entry requests that get no answer at all.
    void SetEntryDrop(std::function<bool(uint8_t type, int index)> drop);

    // The next project control ends with this code and changes nothing.
    void FailNext(int code);
    // Project controls are taken but never answered (no result at all).
    void SetSilent(bool silent);
    // Position results between range and end.
    void SetProgressSteps(int steps);
    // Project-control codes received, in order.
    std::vector<int> ControlCodes() const;
    // The item flags of each Initialise request (command 22), in order.
    std::vector<int> InitialisedItems() const;

    bool OnLibraryRequest(SimRecorder& unit, uint8_t type, uint16_t index) override;
    void OnProjectControl(SimRecorder& unit, uint8_t code, const uint8_t* operands, size_t n) override;

private:
    struct Request {
        uint8_t type;
        int index;
    };

    // The unit's lock held.
    bool EntryPayloadLocked(uint8_t type, int index, SimBytes& payload);
    void QueueEntry(uint8_t type, int index);
    void LoadProjectLocked(int index, int song);
    void LoadSongLocked(int index);
    void WriteCountersLocked();
    void QueueCountersLocked();
    void QueueResult(uint8_t code, int kind, int value);
    int RunControl(uint8_t code, const uint8_t* ops, size_t n);
    std::vector<SimSong>* SongsLocked();

    SimRecorder& m_unit;
    std::vector<SimProject> m_projects;
    int m_current = -1;
    int m_currentSong = -1;
    std::vector<Request> m_requests;
    std::deque<Request> m_held;
    bool m_hold = false;
    std::function<bool(uint8_t, int)> m_drop;
    int m_failNext = 0;
    int m_steps = 2;
    std::vector<int> m_codes;
    std::vector<int> m_initialised;
    bool m_silent = false;
};
