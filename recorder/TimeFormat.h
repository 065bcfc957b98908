// Small display formats shared by the panes and lists: dates of the unit's list records, sample rates
// and sizes.
#pragma once

#include "platform/windef.h"

class LVariString;

// A date word and a time word as the list records hold them.
// Date, from the top byte: year since 2000, month, day, (unused). Time: (unused), hour, minute, (unused).
class CDateTime {
public:
    CDateTime() = default;
    CDateTime(DWORD date, DWORD time) : m_date(date), m_time(time) {}
    virtual ~CDateTime() = default;

    // Binary bytes: to BCD when toBCD is set, else unchanged.
    virtual BYTE ConvertField(BYTE value, bool toBCD) const;

    // "yyyy.mm.dd hh:mm", or the empty text when no date is set.
    void Format(LVariString& text) const;
    bool IsDateSet() const { return m_date != 0; }

    DWORD GetDate() const { return m_date; }
    DWORD GetTime() const { return m_time; }

    static BYTE ToBCD(BYTE value) { return static_cast<BYTE>((value / 10) << 4 | value % 10); }
    static BYTE FromBCD(BYTE value) { return static_cast<BYTE>((value >> 4) * 10 + (value & 0x0F)); }

protected:
    DWORD m_date = 0;
    DWORD m_time = 0;
};

// Marks a date whose bytes are kept in BCD.
class CDateTimeBCD {};

// The unit's dates: bytes stored in BCD, as the unit sends them.
class CDateTimeDraw : public CDateTimeBCD, public CDateTime {
public:
    CDateTimeDraw() = default;
    CDateTimeDraw(DWORD date, DWORD time) : CDateTime(date, time) {}

    // The stored byte when asked for BCD, else decoded.
    BYTE ConvertField(BYTE value, bool toBCD) const override;
};

// "48 kHz", "96 kHz", "44.1 kHz" for kinds 0 to 2; the empty text for any other kind.
void FormatSampleRate(int kind, LVariString& text);

// Kilobytes as "%.2f MB" / "%.1f GB" etc.: T from 2^30 KB, G from 2^20 KB, else M; one decimal from 1000 on.
// The thresholds compare the size as a signed 32-bit number.
void FormatKBytes(DWORD kbytes, LVariString& text);
