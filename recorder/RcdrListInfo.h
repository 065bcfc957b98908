// The records of one project-list and one song-list entry, as the unit reports
// them in the single-entry dumps. Filled through the model's setters (the
// project / song block types), so every field has the width of its block.
#pragma once

#include <cstdint>

#include "recorder/PrmID.h"

// Project blocks 0-4 of one project.
struct _project_info {
    std::int8_t name[16];     // blank-padded
    std::int32_t size;        // kilobytes
    std::int32_t date;
    std::int32_t time;
    std::int8_t sampleRate;   // sample-rate kind
};
static_assert(sizeof(_project_info) == 32);

// Song blocks 0-7 of one song.
struct _song_info {
    std::int8_t name[16];
    std::int32_t length;      // ticks
    std::int32_t start;       // ticks
    std::int32_t size;        // kilobytes
    std::int32_t date;
    std::int32_t time;
    std::int8_t sampleRate;
    std::int8_t tracks;
};
static_assert(sizeof(_song_info) == 40);

// Storage of a project (song) identifier's element in a record: project blocks 0-4 (song blocks 0-7),
// nullptr for anything else.
void* ResolvePrjInfoStorage(PrmID id, _project_info* info);
void* ResolveSongInfoStorage(PrmID id, _song_info* info);
