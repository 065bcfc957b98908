// Profile (INI) files.
#include "platform/profile.h"

#include "platform/kernel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read-modify-write of a file must not interleave within the process; other
// processes are kept out by the program's own named mutex.
std::mutex& ProfileMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_CANNOT_MAKE;
    }
}

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;    // section or key
    std::string_view value;   // key lines
};

// A line without its '\n' (a '\r' before it is ignored).
Parsed ParseLine(std::string_view raw)
{
    if (!raw.empty() && raw.back() == '\r')
        raw.remove_suffix(1);
    Parsed p;
    const std::string_view t = Trim(raw);
    if (t.empty() || t.front() == ';')
        return p;
    if (t.front() == '[') {
        std::string_view name = t.substr(1);
        const std::size_t close = name.find(']');
        if (close != std::string_view::npos)
            name = name.substr(0, close);
        p.kind = Kind::Section;
        p.name = Trim(name);
        return p;
    }
    const std::size_t eq = raw.find('=');
    if (eq == std::string_view::npos)
        return p;
    p.kind = Kind::Key;
    p.name = Trim(raw.substr(0, eq));
    p.value = Trim(raw.substr(eq + 1));
    return p;
}

struct IniFile {
    std::string content;                  // the file as read
    std::vector<std::string_view> lines;  // without '\n': into content, or into added
    std::deque<std::string> added;        // lines a write makes (stable addresses)
    bool finalNewline = true;
    bool crlf = false;

    std::string_view Add(std::string line)
    {
        added.push_back(std::move(line));
        return added.back();
    }
};

// Far above any real profile; a larger file reads as empty and is never
// rewritten (it is not ours to replace).
constexpr std::size_t kMaxProfileBytes = 4u << 20;

enum class LoadResult { Ok, Missing, Refused, Failed };

// Reads the file at path when it is a regular file of at most
// kMaxProfileBytes. Opened without blocking and checked after opening, so a
// FIFO or a device named by the path is never read.
LoadResult Load(const char* path, IniFile* ini)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return LoadResult::Missing;
        SetLastError(ErrorFromErrno(errno));
        return LoadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxProfileBytes) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return LoadResult::Refused;
    }
    std::string& content = ini->content;
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            SetLastError(ErrorFromErrno(err));
            return LoadResult::Failed;
        }
        if (n == 0)
            break;
        content.append(buf, static_cast<std::size_t>(n));
        if (content.size() > kMaxProfileBytes) {   // grew while we read it
            ::close(fd);
            content.clear();
            SetLastError(ERROR_ACCESS_DENIED);
            return LoadResult::Refused;
        }
    }
    ::close(fd);

    const std::string_view all(content);
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::size_t nl = all.find('\n', pos);
        if (nl == std::string_view::npos) {
            ini->lines.push_back(all.substr(pos));
            ini->finalNewline = false;
            break;
        }
        ini->lines.push_back(all.substr(pos, nl - pos));
        pos = nl + 1;
    }
    ini->crlf = !ini->lines.empty() && !ini->lines.front().empty() && ini->lines.front().back() == '\r';
    return LoadResult::Ok;
}

// Index of the first header of the section, or -1.
long FindSection(const IniFile& ini, std::string_view section)
{
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const Parsed p = ParseLine(ini.lines[i]);
        if (p.kind == Kind::Section && EqualNoCase(p.name, section))
            return static_cast<long>(i);
    }
    return -1;
}

// One past the section's last line.
std::size_t SectionEnd(const IniFile& ini, std::size_t header)
{
    std::size_t i = header + 1;
    while (i < ini.lines.size() && ParseLine(ini.lines[i]).kind != Kind::Section)
        ++i;
    return i;
}

long FindKey(const IniFile& ini, std::size_t header, std::string_view key)
{
    const std::size_t end = SectionEnd(ini, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const Parsed p = ParseLine(ini.lines[i]);
        if (p.kind == Kind::Key && EqualNoCase(p.name, key))
            return static_cast<long>(i);
    }
    return -1;
}

DWORD CopyString(std::string_view s, char* buffer, DWORD size)
{
    const std::size_t n = std::min<std::size_t>(s.size(), size - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// NUL-separated names ended by a second NUL; a list that does not fit is cut
// and still ends in two NULs, and the result is then size - 2.
DWORD CopyList(const std::vector<std::string_view>& names, char* buffer, DWORD size)
{
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    std::string all;
    for (std::string_view n : names) {
        all.append(n);
        all.push_back('\0');
    }
    if (all.size() + 1 <= size) {
        std::memcpy(buffer, all.data(), all.size());
        buffer[all.size()] = 0;
        if (all.empty())
            buffer[1] = 0;
        return static_cast<DWORD>(all.size());
    }
    std::memcpy(buffer, all.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

// The names in first-seen order, each once (compared case-insensitively).
class UniqueNames {
public:
    void Add(std::string_view name)
    {
        std::string key(name);
        for (char& c : key) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        if (seen_.insert(std::move(key)).second)
            names_.push_back(name);
    }
    const std::vector<std::string_view>& Names() const { return names_; }

private:
    std::unordered_set<std::string> seen_;
    std::vector<std::string_view> names_;
};

bool MakeFolders(const std::string& dir)
{
    std::string partial;
    std::size_t pos = 0;
    while (pos <= dir.size()) {
        std::size_t slash = dir.find('/', pos);
        if (slash == std::string::npos)
            slash = dir.size();
        partial = dir.substr(0, slash);
        pos = slash + 1;
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            SetLastError(ErrorFromErrno(errno));
            return false;
        }
    }
    return true;
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes through a temporary file in the same folder and renames it over the
// file, so a reader (or a crash) never sees a half-written file.
bool Store(const char* path, const IniFile& ini)
{
    const std::string target(path);
    const std::size_t slash = target.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(target.substr(0, slash)))
        return false;

    std::size_t total = 0;
    for (std::string_view line : ini.lines)
        total += line.size() + 1;
    std::string data;
    data.reserve(total);
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        data += ini.lines[i];
        if (i + 1 < ini.lines.size() || ini.finalNewline)
            data += '\n';
    }

    mode_t mode = 0600;
    struct stat st {};
    if (::stat(path, &st) == 0)
        mode = st.st_mode & 07777;

    std::string temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    bool ok = WriteAll(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), path) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        SetLastError(ErrorFromErrno(err));
    }
    return ok;
}

// Lines go after the last one: it gets the line break it may lack. A file cut
// between CR and LF already has the CR; a second one would become part of the
// line's text.
void EndLastLine(IniFile* ini, const std::string& cr)
{
    if (!ini->finalNewline && !ini->lines.empty()) {
        std::string_view& last = ini->lines.back();
        if (last.empty() || last.back() != '\r')
            last = ini->Add(std::string(last) + cr);
    }
    ini->finalNewline = true;
}

bool HasLineBreak(const char* s)
{
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR path)
{
    if (!buffer || size == 0)
        return 0;
    IniFile ini;
    {
        std::lock_guard<std::mutex> lock(ProfileMutex());
        // A file that cannot or must not be read reads as empty.
        if (path && Load(path, &ini) != LoadResult::Ok)
            ini = IniFile();
    }

    if (!section) {
        UniqueNames names;
        for (std::string_view line : ini.lines) {
            const Parsed p = ParseLine(line);
            if (p.kind == Kind::Section)
                names.Add(p.name);
        }
        return CopyList(names.Names(), buffer, size);
    }
    const long header = FindSection(ini, section);
    if (!key) {
        UniqueNames names;
        if (header >= 0) {
            const std::size_t end = SectionEnd(ini, static_cast<std::size_t>(header));
            for (std::size_t i = static_cast<std::size_t>(header) + 1; i < end; ++i) {
                const Parsed p = ParseLine(ini.lines[i]);
                if (p.kind == Kind::Key)
                    names.Add(p.name);
            }
        }
        return CopyList(names.Names(), buffer, size);
    }
    if (header >= 0) {
        const long line = FindKey(ini, static_cast<std::size_t>(header), key);
        if (line >= 0)
            return CopyString(ParseLine(ini.lines[static_cast<std::size_t>(line)]).value, buffer, size);
    }
    std::string_view def = defaultValue ? defaultValue : "";
    while (!def.empty() && IsBlank(def.back()))
        def.remove_suffix(1);
    return CopyString(def, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR path)
{
    char marker[2] = {'\x01', 0};   // no profile value starts with this
    char text[64];
    GetPrivateProfileStringA(section, key, marker, text, sizeof text, path);
    if (std::strcmp(text, marker) == 0)
        return static_cast<UINT>(defaultValue);
    const long v = std::strtol(text, nullptr, 10);
    return v < 0 ? 0u : static_cast<UINT>(v);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR path)
{
    // A line break, '=' in a key or ']' in a section would change the file's
    // structure and read back as something else.
    if (!section || !path || !*path || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        std::strchr(section, ']') || (key && std::strchr(key, '='))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(ProfileMutex());
    IniFile ini;
    const LoadResult loaded = Load(path, &ini);
    if (loaded == LoadResult::Failed || loaded == LoadResult::Refused)
        return FALSE;
    const std::string cr = ini.crlf ? "\r" : "";
    const long header = FindSection(ini, section);

    if (!key) {   // delete the section
        if (header < 0)
            return TRUE;
        const std::size_t end = SectionEnd(ini, static_cast<std::size_t>(header));
        ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + static_cast<long>(end));
        return Store(path, ini) ? TRUE : FALSE;
    }
    const long line = header >= 0 ? FindKey(ini, static_cast<std::size_t>(header), key) : -1;
    if (!value) {   // delete the key
        if (line < 0)
            return TRUE;
        ini.lines.erase(ini.lines.begin() + line);
        return Store(path, ini) ? TRUE : FALSE;
    }

    if (line >= 0) {
        // In place: keep everything up to the value's first character.
        std::string_view& raw = ini.lines[static_cast<std::size_t>(line)];
        const bool hadCr = !raw.empty() && raw.back() == '\r';
        std::size_t start = raw.find('=') + 1;
        const std::size_t limit = raw.size() - (hadCr ? 1 : 0);
        while (start < limit && IsBlank(raw[start]))
            ++start;
        raw = ini.Add(std::string(raw.substr(0, start)) + value + (hadCr ? "\r" : ""));
    } else if (header >= 0) {
        // After the section's last key (or its header), before trailing blank
        // lines and comments.
        std::size_t at = static_cast<std::size_t>(header) + 1;
        const std::size_t end = SectionEnd(ini, static_cast<std::size_t>(header));
        for (std::size_t i = at; i < end; ++i) {
            if (ParseLine(ini.lines[i]).kind == Kind::Key)
                at = i + 1;
        }
        if (at == ini.lines.size())
            EndLastLine(&ini, cr);
        ini.lines.insert(ini.lines.begin() + static_cast<long>(at), ini.Add(std::string(key) + "=" + value + cr));
    } else {
        EndLastLine(&ini, cr);
        ini.lines.push_back(ini.Add("[" + std::string(section) + "]" + cr));
        ini.lines.push_back(ini.Add(std::string(key) + "=" + value + cr));
    }
    return Store(path, ini) ? TRUE : FALSE;
}

std::string PlatformAppDataFolder()
{
    std::string dir;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        dir = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home && *home) {
            dir = home;
        } else {
            struct passwd pw {};
            struct passwd* found = nullptr;
            char buf[4096];
            if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
                dir = found->pw_dir;
        }
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        if (dir == "/")
            dir.clear();
        dir += "/.config";
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string PlatformProfilePath()
{
    return PlatformAppDataFolder() + "/" + kProfileFileName;
}
