/*
 * Holds the meter preferences in globals and converts them to and from the texts kept in the
 * application profile. Loading offers each current value's own text as the default, parses what
 * comes back and, once all three are set, passes them to the level-meter model; saving just writes
 * the texts.
 */
#include "app/MeterPrefs.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "recorder/LevelMeter.h"

int MeterPeakHold = 0;
int MeterHoldTimeIndex = 0;
int MeterOverLevelIndex = 0;

// A text's position is its stored index; the closing null ends the search in
// MeterHoldTimeFromText.
const char* const MeterHoldTimeTexts[] = {"1 sec", "2 sec", "3 sec", "4 sec", "continue", nullptr};

int MeterHoldTimeFromText(LPCSTR text)
{
    if (!text)
        return 0;
    for (int i = 0; MeterHoldTimeTexts[i]; ++i)
        if (std::strcmp(text, MeterHoldTimeTexts[i]) == 0)
            return i;
    // Matching is exact, so an unknown text falls back to index 0, "1 sec".
    return 0;
}

namespace {

// atoi's reading (blanks, a sign, digits), clamped to the int range instead
// of overflowing.
long long ReadLeadingInt(LPCSTR text)
{
    const char* p = text ? text : "";
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Clamping at each digit keeps the next multiplication within range; the limit is one
        // above INT_MAX so that INT_MIN can still be read.
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    v = negative ? -v : v;
    if (v > INT_MAX)
        v = INT_MAX;
    return v;
}

int NegateSaturated(long long v)
{
    // Negated in the wider type, since -INT_MIN does not fit an int; it becomes INT_MAX.
    v = -v;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

}  // namespace

int MeterOverLevelFromText(LPCSTR text)
{
    // The sign is turned: "-3 dB" reads as -3, stopping at the blank, and gives 3;
    // MeterOverLevelText turns it back.
    return NegateSaturated(ReadLeadingInt(text));
}

LVariString MeterPeakHoldText()
{
    return LVariString(MeterPeakHold ? "on" : "off");
}

LVariString MeterHoldTimeText()
{
    const bool known = MeterHoldTimeIndex >= 0 && MeterHoldTimeIndex < METER_HOLD_TIME_COUNT;
    return LVariString(known ? MeterHoldTimeTexts[MeterHoldTimeIndex] : "");
}

LVariString MeterOverLevelText()
{
    char text[32];
    std::snprintf(text, sizeof text, "%d dB", NegateSaturated(MeterOverLevelIndex));
    return LVariString(text);
}

void LoadMeterPreferences(const LAppProfile& profile)
{
    LVariString s = profile.GetProfileString(PREF_SECTION, PREF_KEY_PEAK_HOLD, MeterPeakHoldText().GetText());
    // Anything but exactly "on" counts as off.
    MeterPeakHold = std::strcmp(s.GetText(), "on") == 0 ? 1 : 0;
    s = profile.GetProfileString(PREF_SECTION, PREF_KEY_HOLD_TIME, MeterHoldTimeText().GetText());
    MeterHoldTimeIndex = MeterHoldTimeFromText(s.GetText());
    s = profile.GetProfileString(PREF_SECTION, PREF_KEY_OVER_LEVEL, MeterOverLevelText().GetText());
    MeterOverLevelIndex = MeterOverLevelFromText(s.GetText());
    ApplyLvMeterPrefs(MeterPeakHold, MeterHoldTimeIndex, MeterOverLevelIndex);
}

void SaveMeterPreferences(const LAppProfile& profile)
{
    profile.WriteProfileString(PREF_SECTION, PREF_KEY_PEAK_HOLD, MeterPeakHoldText().GetText());
    profile.WriteProfileString(PREF_SECTION, PREF_KEY_HOLD_TIME, MeterHoldTimeText().GetText());
    profile.WriteProfileString(PREF_SECTION, PREF_KEY_OVER_LEVEL, MeterOverLevelText().GetText());
}
