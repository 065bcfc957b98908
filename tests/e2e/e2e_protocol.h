// What the scenario's driver and the program under test agree on: the
// environment that names the simulator's log, the log's lines and the lines
// the driver may write to the program's standard input.
#pragma once

namespace e2e {

// The file the test program appends the simulator's traffic to, line by line.
constexpr const char* kLogEnv = "OSTREL_E2E_LOG";

// Log lines (each ends with a newline, written whole and flushed):
//   rx <kind> <hex bytes>     a message the unit received (kind as SimKindName names it)
//   tx <hex bytes>            a message the unit sent (meter frames left out)
//   meters <count>            every 100th meter frame sent
//   mem <area> <index> <position> <hex bytes>   the answer to a mem line
//   exit <code>               the program's exit code, last
//
// Lines to the program:
//   mem <area> <index> <position> <count>       the unit's memory there, logged
//   status <value>            the unit's recorder state changes as on its own panel
//   delay <ms>                the unit's replies held this long from now on (logged
//                             back as "delay <ms>" once in force)
//   name <track> <text>       the unit renames a track (0-47) as on its own panel,
//                             sends the new name and reports its project changed;
//                             track 1 starts as "Kick"
//   open                      the unit opened as the Online dialog's OK opens it
//                             (for runs without a display to click on)

// The unit's name and its ports' names, as the unit's driver names them.
constexpr const char* kUnitName = "Studio7";
constexpr const char* kInPort = "Ostrel Auren MIDI IN";
constexpr const char* kOutPort = "Ostrel Auren MIDI OUT";

}  // namespace e2e
