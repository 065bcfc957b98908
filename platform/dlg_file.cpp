// CFileDialog: the request from the Win32-style arguments, and the checks on
// what the chooser gave back.
#include "platform/afxdlgs.h"

#include "platform/app_glue.h"

#include <sys/stat.h>

namespace {

// Turns Win32-style arguments into a request, lets a chooser answer it, and accepts the answer
// only if it passes the request's flags. The constructor fills m_request once; DoModal hands it to
// the installed g_chooser, or to the Qt dialog when there is none. The path getters read m_path,
// which stays empty unless the last DoModal returned IDOK.
PlatformFileChooser* g_chooser = nullptr;

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    // Whatever exists and is no directory counts, so a device or pipe passes too.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // The root keeps its slash: "/a.txt" gives "/", "maps/a.txt" gives "maps", and a bare "a.txt"
    // gives "", which IsDirectory reads as the current directory.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Pattern(std::string p) { return p == "*.*" ? std::string("*") : p; }

}  // namespace

PlatformFileChooser* PlatformSetFileChooser(PlatformFileChooser* chooser)
{
    // The old chooser goes back to the caller so it can be restored later; null brings back the Qt
    // dialog. Only the pointer is kept, so the chooser must outlive its use here.
    PlatformFileChooser* previous = g_chooser;
    g_chooser = chooser;
    return previous;
}

std::vector<PlatformFileFilter> PlatformParseFileFilter(const char* filter)
{
    std::vector<PlatformFileFilter> filters;
    if (!filter)
        return filters;
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = filter; *p; ++p) {
        if (*p == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    // A last piece without a closing bar still counts, but a name left without a patterns piece is
    // dropped by the pair loop.
    if (!current.empty())
        parts.push_back(current);
    // Pairs of name and patterns until an empty name (the "||" at the end).
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        PlatformFileFilter f;
        f.name = parts[i];
        std::string pattern;
        // The added ";" flushes the last pattern. Spaces before a pattern are skipped, so "*.map;
        // *.txt" gives "*.map" and "*.txt".
        for (char c : parts[i + 1] + ";") {
            if (c == ';') {
                if (!pattern.empty())
                    f.patterns.push_back(Pattern(pattern));
                pattern.clear();
            } else if (c != ' ' || !pattern.empty()) {
                pattern += c;
            }
        }
        if (!f.patterns.empty())
            filters.push_back(std::move(f));
    }
    return filters;
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent)
    : m_parent(parent)
{
    m_request.open = openFileDialog != FALSE;
    m_request.flags = flags;
    m_request.defaultExtension = defaultExtension ? defaultExtension : "";
    if (!m_request.defaultExtension.empty() && m_request.defaultExtension[0] == '.')
        m_request.defaultExtension.erase(0, 1);
    m_request.filters = PlatformParseFileFilter(filter);
    const std::string initial = fileName ? fileName : "";
    m_request.directory = FolderOf(initial);
    const std::string name = NameOf(initial);
    if (!HasWildcard(name)) {
        m_request.fileName = name;
        return;
    }
    // A wildcard name shows the files it matches: the filter with that
    // pattern, or a filter of its own put first.
    const std::string pattern = Pattern(name);
    for (std::size_t i = 0; i < m_request.filters.size(); ++i) {
        for (const std::string& p : m_request.filters[i].patterns) {
            if (p == pattern) {
                m_request.filterIndex = static_cast<int>(i);
                return;
            }
        }
    }
    // Inserting in front moves the caller's filters up by one, so index 0 now means the new one.
    m_request.filters.insert(m_request.filters.begin(), PlatformFileFilter{pattern, {pattern}});
    m_request.filterIndex = 0;
}

INT_PTR CFileDialog::DoModal()
{
    m_path.clear();
    m_request.parent = PlatformHwndOf(m_parent);
    std::string path;
    bool chosen = false;
    if (g_chooser)
        chosen = g_chooser->Choose(m_request, &path);
    else
        chosen = PlatformRunQtFileChooser(m_request, &path);
    // A path ending in a slash names no file and counts as a cancel.
    if (!chosen || path.empty() || NameOf(path).empty())
        return IDCANCEL;
    // The extension goes on before the checks below, so they test the final name: "level" with
    // "txt" is looked up as "level.txt". Any dot in the name prevents it, so "v1.2" stays as it
    // is.
    if (!m_request.defaultExtension.empty() && NameOf(path).find('.') == std::string::npos)
        path += "." + m_request.defaultExtension;
    if ((m_request.flags & OFN_FILEMUSTEXIST) && !IsFile(path))
        return IDCANCEL;
    if ((m_request.flags & OFN_PATHMUSTEXIST) && !IsDirectory(FolderOf(path)))
        return IDCANCEL;
    m_path = path;
    return IDOK;
}

std::string CFileDialog::GetFileName() const { return NameOf(m_path); }

std::string CFileDialog::GetFileExt() const
{
    // Searching the name alone keeps a dot in a folder from passing for an extension; "a.tar.gz"
    // gives "gz".
    const std::string name = NameOf(m_path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
