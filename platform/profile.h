// Profile (INI) files with the Win32 profile-string semantics.
//
// Sections and keys match case-insensitively; a value is the text after the
// first '=', blanks trimmed; lines starting with ';' are comments. A missing
// file, section or key gives the default. A write creates the folder, file,
// section or key as needed, replaces a value in place, keeps every other line
// and replaces the file atomically.
//
// The path is outside input: only a regular file of at most 4 MB is read
// (opened without blocking, its type checked once open); anything else
// reads as empty, and a write to it fails and leaves it as it is.
#pragma once

#include "platform/windef.h"

#include <string>

// Copies the value (or the default; null = "") into buffer, truncated to
// size - 1 characters and NUL-terminated; returns the characters copied.
// A null section lists the section names, a null key the section's keys
// (each NUL-terminated, the list ended by a second NUL).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR path);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR path);
// A null key deletes the section, a null value deletes the key. FALSE (with
// GetLastError) when the file cannot be written, or when a name or value holds
// a line break, a key holds '=' or a section ']'.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR path);

inline DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                     DWORD size, LPCSTR path)
{
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, path);
}
inline UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR path)
{
    return GetPrivateProfileIntA(section, key, defaultValue, path);
}
inline BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR path)
{
    return WritePrivateProfileStringA(section, key, value, path);
}

// The user's application-data folder: $XDG_CONFIG_HOME when set to an
// absolute path, else ~/.config. No trailing '/'.
std::string PlatformAppDataFolder();

// The program's profile file in that folder.
constexpr const char* kProfileFileName = "Corvane Ostrel Helm.INI";
std::string PlatformProfilePath();
