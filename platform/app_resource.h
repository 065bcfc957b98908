// The program's string tables, dialog templates, menus, accelerator tables
// and icons, in our own table form.
//
// Each table is a constant array that the code using it defines next to
// itself and registers with one of the registrar objects below, usually at
// static initialisation ("each dialog comes with its template"). Lookups are
// by id, as with the Win32 resource calls.
#pragma once

#include "platform/resource.h"
#include "platform/winuser.h"

#include <cstddef>
#include <string>

// --- String tables -------------------------------------------------------

struct PlatformStringRow {
    UINT id;
    const char* text;
};

// Registers the rows (the array must live for the run); a later row for the
// same id replaces an earlier one.
class PlatformStringTable {
public:
    PlatformStringTable(const PlatformStringRow* rows, std::size_t count);
    template <std::size_t N>
    explicit PlatformStringTable(const PlatformStringRow (&rows)[N]) : PlatformStringTable(rows, N) {}
};

// Copies string id into buffer (cut to size - 1 characters, NUL-terminated)
// and returns the characters copied; 0 when there is no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
inline int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    return LoadStringA(instance, id, buffer, size);
}
// The whole string; false when there is none.
bool PlatformLoadString(UINT id, std::string* text);

// --- Dialog templates ------------------------------------------------------

// Window classes of the standard controls, as templates name them.
#define WC_BUTTONA "Button"
#define WC_EDITA "Edit"
#define WC_STATICA "Static"
#define WC_COMBOBOXA "ComboBox"
#define WC_TABCONTROLA "SysTabControl32"
#define PROGRESS_CLASSA "msctls_progress32"

constexpr int IDC_STATIC = -1;

// Button ids of dialogs and message boxes.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One control; places in dialog units. The style is the control's whole
// window style (WS_CHILD, WS_VISIBLE, WS_TABSTOP, WS_GROUP and the class's
// own bits); templates list controls in tab order.
struct PlatformDlgItem {
    const char* windowClass;
    int id;
    const char* text;   // null: none; an icon static names its icon as "#128"
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

// A dialog; its size (of the client area) in dialog units.
struct PlatformDlgTemplate {
    UINT id;
    const char* caption;
    DWORD style;   // WS_POPUP | WS_CAPTION | WS_SYSMENU ... or WS_CHILD for a page
    DWORD exStyle;
    short cx, cy;
    const PlatformDlgItem* items;
    int itemCount;
};

class PlatformDialogResource {
public:
    explicit PlatformDialogResource(const PlatformDlgTemplate& dialog);
};
// Null when no template has the id.
const PlatformDlgTemplate* PlatformFindDialogTemplate(UINT id);

// Dialogs lay out by one fixed font: base units 6 x 13 pixels (those of the
// dialog font), so x and widths are dialog units * 6 / 4, y and heights
// dialog units * 13 / 8, each rounded (MulDiv).
constexpr int PLATFORM_DLG_BASE_X = 6;
constexpr int PLATFORM_DLG_BASE_Y = 13;
int PlatformDluToPixelsX(int dlu);
int PlatformDluToPixelsY(int dlu);

// --- Menus -------------------------------------------------------------------

// Rows of a menu bar or pop-up menu in the order of the resource script:
// an MF_POPUP row opens a submenu whose rows follow it; the last row of each
// level carries MF_END. MF_SEPARATOR rows have no text.
struct PlatformMenuRow {
    UINT flags;
    UINT id;
    const char* text;
};
constexpr UINT MF_END = 0x0080;

struct PlatformMenuTemplate {
    UINT id;
    const PlatformMenuRow* rows;
    int rowCount;
};
class PlatformMenuResource {
public:
    explicit PlatformMenuResource(const PlatformMenuTemplate& menu);
};
const PlatformMenuTemplate* PlatformFindMenuTemplate(UINT id);

// --- Accelerators --------------------------------------------------------------

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;   // FVIRTKEY with the modifiers; without FVIRTKEY key is a character
    WORD key;
    WORD cmd;
};

struct PlatformAccelTemplate {
    UINT id;
    const ACCEL* entries;
    int count;
};
class PlatformAccelResource {
public:
    explicit PlatformAccelResource(const PlatformAccelTemplate& table);
};
const PlatformAccelTemplate* PlatformFindAccelTemplate(UINT id);

struct HACCEL__;
using HACCEL = HACCEL__*;
// The handle names the registered table (null: none); nothing to free.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
inline HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) { return LoadAccelerators(instance, name); }
const PlatformAccelTemplate* PlatformAccelTable(HACCEL accel);

// --- Icons ---------------------------------------------------------------------

// The four system icons of message boxes (LoadIcon with a null instance).
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK
