// File dialogs: CFileDialog for opening and saving, behind an injectable
// chooser. The real chooser is Qt's own file dialog (never the desktop's),
// so it looks and behaves the same everywhere, under Xvfb too.
#pragma once

#include "platform/app_resource.h"

#include <string>
#include <vector>

class CWnd;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct PlatformFileFilter {
    std::string name;                    // "Text (*.txt)"
    std::vector<std::string> patterns;   // "*.txt"; "*.*" is given as "*"
};

// What the chooser is asked for.
struct PlatformFileRequest {
    bool open = true;
    DWORD flags = 0;
    std::string directory;          // where to start; empty: the current folder
    std::string fileName;           // initial name without folder; empty when it was a wildcard
    std::string defaultExtension;   // without the dot; empty: none
    std::vector<PlatformFileFilter> filters;
    int filterIndex = 0;            // the filter shown first
    HWND parent = nullptr;
};

class PlatformFileChooser {
public:
    virtual ~PlatformFileChooser() = default;
    // The chosen path; false when the user cancelled.
    virtual bool Choose(const PlatformFileRequest& request, std::string* path) = 0;
};
// Null puts the real chooser back; returns the previous one (null = real).
PlatformFileChooser* PlatformSetFileChooser(PlatformFileChooser* chooser);

// "Name|pattern;pattern|Name|pattern||" into filters; "*.*" becomes "*",
// since on Linux a name needs no dot. A missing last pattern drops its name.
std::vector<PlatformFileFilter> PlatformParseFileFilter(const char* filter);

class CFileDialog {
public:
    // fileName: initial name, with or without a folder; a name with '*' or
    // '?' only picks the filter it matches (or adds itself as the first).
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                         CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with a path, else IDCANCEL. A chosen name without an extension
    // gets the default one; with OFN_FILEMUSTEXIST / OFN_PATHMUSTEXIST a path
    // that does not exist (or whose folder does not) counts as cancelled.
    virtual INT_PTR DoModal();

    std::string GetPathName() const { return m_path; }
    std::string GetFileName() const;   // the name without the folder
    std::string GetFileExt() const;    // without the dot; empty: none
    const PlatformFileRequest& GetRequest() const { return m_request; }

private:
    PlatformFileRequest m_request;
    CWnd* m_parent;
    std::string m_path;
};
