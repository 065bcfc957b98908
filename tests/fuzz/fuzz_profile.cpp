// The profile functions over any INI file content: the section and key lists
// and values into buffers of several sizes, integers, the program's own
// preference keys through the application profile, then writes, each of which
// must read back, and deletes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/LAppProfile.h"
#include "platform/profile.h"
#include "tests/fuzz/fuzz_util.h"

namespace {

const fuzz::ScratchDir& Dir()
{
    static const fuzz::ScratchDir dir;
    return dir;
}

[[noreturn]] void Fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "fuzz_profile: %s %s\n", what, detail);
    std::abort();
}

constexpr DWORD kSizes[] = {1, 2, 3, 8, 4096};
constexpr size_t kMaxNames = 4;

// Every result fits its buffer and is terminated where it says.
DWORD Get(LPCSTR section, LPCSTR key, LPCSTR def, char* buffer, DWORD size, const std::string& path)
{
    std::memset(buffer, 0x55, size);
    const DWORD n = GetPrivateProfileStringA(section, key, def, buffer, size, path.c_str());
    if (n >= size || buffer[n] != 0)
        Fail("result does not fit its buffer");
    // A list ends in two NULs, also when it was cut.
    if ((!section || !key) && size >= 2 && !((n > 0 && buffer[n - 1] == 0) || (n + 1 < size && buffer[n + 1] == 0)))
        Fail("list not ended by two NULs");
    return n;
}

// A listed name may hold a lone CR, which a write refuses, or be cut at a NUL
// of the file and end in a blank: lookups trim the file's names, not the
// caller's, so such a name matches nothing.
bool Writable(const std::string& name)
{
    return !name.empty() && name.find('\r') == std::string::npos && name.front() != ' ' &&
           name.front() != '\t' && name.back() != ' ' && name.back() != '\t';
}

// The first few names of a NUL-separated list.
std::vector<std::string> Names(const char* list, DWORD n)
{
    std::vector<std::string> names;
    for (DWORD i = 0; i < n && names.size() < kMaxNames;) {
        const std::string name(list + i);
        names.push_back(name);
        i += static_cast<DWORD>(name.size()) + 1;
    }
    return names;
}

void WriteAndReadBack(LPCSTR section, LPCSTR key, LPCSTR value, const std::string& path)
{
    if (!WritePrivateProfileStringA(section, key, value, path.c_str()))
        Fail("write refused for", key);
    char buffer[256];
    Get(section, key, "\x01", buffer, sizeof buffer, path);
    if (std::strcmp(buffer, value) != 0)
        Fail("written value does not read back for", key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Dir().File("profile.ini");
    fuzz::WriteFile(path, data, size);

    static char buffer[4096];
    for (DWORD s : kSizes)
        Get(nullptr, nullptr, nullptr, buffer, s, path);
    const std::vector<std::string> sections = Names(buffer, Get(nullptr, nullptr, nullptr, buffer, 4096, path));
    std::vector<std::string> firstKeys;
    for (const std::string& section : sections) {
        for (DWORD s : kSizes)
            Get(section.c_str(), nullptr, nullptr, buffer, s, path);
        const std::vector<std::string> keys = Names(buffer, Get(section.c_str(), nullptr, "", buffer, 4096, path));
        if (firstKeys.empty())
            firstKeys = keys;
        for (const std::string& key : keys) {
            for (DWORD s : kSizes)
                Get(section.c_str(), key.c_str(), " default ", buffer, s, path);
            (void)GetPrivateProfileIntA(section.c_str(), key.c_str(), -7, path.c_str());
        }
    }

    // The program's preferences, read the way it reads them.
    LAppProfile profile;
    profile.SetProfileName(path.c_str());
    (void)profile.GetProfileString("Preferences", "Meter Peak Hold", "off");
    (void)profile.GetProfileString("Preferences", "Meter Hold Time", "1 sec");
    (void)LStrToLong(profile.GetProfileString("Preferences", "Meter Over Level", "0 dB"));

    WriteAndReadBack("Preferences", "Meter Hold Time", "2 sec", path);
    if (!sections.empty() && !firstKeys.empty() && Writable(sections.front()) && Writable(firstKeys.front()))
        WriteAndReadBack(sections.front().c_str(), firstKeys.front().c_str(), "written", path);
    if (!sections.empty() && Writable(sections.back()))
        WriteAndReadBack(sections.back().c_str(), "Fuzz Key", "new value", path);

    if (!firstKeys.empty())
        (void)WritePrivateProfileStringA(sections.front().c_str(), firstKeys.back().c_str(), nullptr, path.c_str());
    if (sections.size() > 1)
        (void)WritePrivateProfileStringA(sections[1].c_str(), nullptr, nullptr, path.c_str());
    (void)Get(nullptr, nullptr, nullptr, buffer, 4096, path);

    ::unlink(path.c_str());
    return 0;
}
