/*
 * Builds display text for dates, sample rates and sizes; CDateTime::Format reads its fields
 * through the virtual ConvertField, so a subclass with another byte encoding shares the same
 * layout code.
 */
#include "recorder/TimeFormat.h"

#include "foundation/LVariString.h"
#include "recorder/TimeCode.h"

BYTE CDateTime::ConvertField(BYTE value, bool toBCD) const
{
    return toBCD ? ToBCD(value) : value;
}

void CDateTime::Format(LVariString& text) const
{
    if (!IsDateSet()) {
        text = "";
        return;
    }
    // The cast after each shift drops the higher bytes. In a BCD date 0x24031500 the top byte 0x24
    // decodes to 24 and prints as 2024, followed by 03 and 15.
    const int year = ConvertField(static_cast<BYTE>(m_date >> 24), false) + 2000;
    const int month = ConvertField(static_cast<BYTE>(m_date >> 16), false);
    const int day = ConvertField(static_cast<BYTE>(m_date >> 8), false);
    const int hour = ConvertField(static_cast<BYTE>(m_time >> 16), false);
    const int minute = ConvertField(static_cast<BYTE>(m_time >> 8), false);
    text.Format("%4d.%02d.%02d %02d:%02d", year, month, day, hour, minute);
}

BYTE CDateTimeDraw::ConvertField(BYTE value, bool toBCD) const
{
    // Here BCD is the stored form, so the work falls in the false case, which is the one Format
    // asks for.
    return toBCD ? value : FromBCD(value);
}

void FormatSampleRate(int kind, LVariString& text)
{
    LPCSTR rate = nullptr;
    switch (kind) {
    case SR_48K:
        rate = "48";
        break;
    case SR_96K:
        rate = "96";
        break;
    case SR_44K1:
        rate = "44.1";
        break;
    default:
        text = "";
        return;
    }
    text.Format("%s kHz", rate);
}

void FormatKBytes(DWORD kbytes, LVariString& text)
{
    const LONG asSigned = static_cast<LONG>(kbytes);
    double scaled;
    char unit;
    if (asSigned >= (LONG(1) << 30)) {
        scaled = kbytes / 1073741824.0;
        unit = 'T';
    } else if (asSigned >= (LONG(1) << 20)) {
        scaled = kbytes / 1048576.0;
        unit = 'G';
    } else {
        scaled = kbytes / 1024.0;
        unit = 'M';
    }
    // 1,024,000 KB is still below the G threshold and prints as "1000.0 MB"; 1,536,000 KB prints
    // as "1.46 GB".
    if (scaled >= 1000.0)
        text.Format("%.1f %cB", scaled, unit);
    else
        text.Format("%.2f %cB", scaled, unit);
}
