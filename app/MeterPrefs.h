// The meter preferences the program keeps in its INI file: peak hold, hold
// time and over level, read at start-up and written at exit (section
// "Preferences"). The level-meter model reads them through ApplyLvMeterPrefs;
// the meter settings dialog edits them. UI thread.
#pragma once

#include "foundation/LAppProfile.h"
#include "platform/windef.h"

extern int MeterPeakHold;         // non-zero: on
extern int MeterHoldTimeIndex;    // 0-3: 1 to 4 s, 4: until cleared
extern int MeterOverLevelIndex;   // i: -i dB

// "1 sec" ... "continue", then null.
extern const char* const MeterHoldTimeTexts[];
constexpr int METER_HOLD_TIME_COUNT = 5;
// Exact, case-sensitive; 0 for any other text.
int MeterHoldTimeFromText(LPCSTR text);

constexpr LPCSTR PREF_SECTION = "Preferences";
constexpr LPCSTR PREF_KEY_PEAK_HOLD = "Meter Peak Hold";
constexpr LPCSTR PREF_KEY_HOLD_TIME = "Meter Hold Time";
constexpr LPCSTR PREF_KEY_OVER_LEVEL = "Meter Over Level";

// The text each key is written as, from the current values.
LVariString MeterPeakHoldText();
LVariString MeterHoldTimeText();
LVariString MeterOverLevelText();
// The over-level index of a text: the negated leading integer (read as atoi
// reads it, but saturating, and negated without overflow).
int MeterOverLevelFromText(LPCSTR text);

// Reads the three keys, each with the current value's text as default, then
// applies them to the meters.
void LoadMeterPreferences(const LAppProfile& profile);
// Writes the three keys in the same order.
void SaveMeterPreferences(const LAppProfile& profile);
