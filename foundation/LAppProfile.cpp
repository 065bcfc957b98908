/*
 * Reads and writes entries of the INI file through the platform's profile calls, falling back to
 * the default text or FALSE when no file is set.
 */
#include "foundation/LAppProfile.h"

#include <vector>

#include "platform/profile.h"

LAppProfile AppProfile;

LVariString LAppProfile::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultText) const
{
    if (!HasProfile() || !section || !entry)
        return LVariString(defaultText);
    // The platform cuts a value to the buffer: grow until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        const DWORD n = GetPrivateProfileStringA(section, entry, defaultText, buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), GetProfileName());
        // A cut value returns the buffer size less one: 255 in 256 bytes means a retry with 1024.
        // Growth ends at 16 MB, where a longer value stays cut.
        if (n + 1 < buffer.size() || buffer.size() >= (1u << 24))
            break;
        buffer.resize(buffer.size() * 4);
    }
    return LVariString(buffer.data());
}

BOOL LAppProfile::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) const
{
    if (!HasProfile() || !section)
        return FALSE;
    return WritePrivateProfileStringA(section, entry, value, GetProfileName());
}
