// The application's profile: the INI file its preferences live in, read and
// written by section and entry. The application object points it at its file
// at start-up.
#pragma once

#include "foundation/LVariString.h"

class LAppProfile {
public:
    LAppProfile() = default;
    LAppProfile(const LAppProfile&) = delete;
    LAppProfile& operator=(const LAppProfile&) = delete;
    virtual ~LAppProfile() = default;

    // Full path of the INI file; null or empty: no profile yet.
    void SetProfileName(LPCSTR path) { m_profileName.Assign(path); }
    LPCSTR GetProfileName() const { return m_profileName.GetText(); }
    bool HasProfile() const { return !m_profileName.IsEmpty(); }

    // The entry's text, or `defaultText` (null = empty) when the entry, the
    // section, the file or the profile is missing.
    LVariString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultText = nullptr) const;
    // Writes the entry (a null value deletes it, a null entry the whole
    // section). False when there is no profile or the file cannot be written.
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) const;

private:
    LVariString m_profileName;
};

// The program's profile.
extern LAppProfile AppProfile;
