// Resources of the program by type and id, in the Win32 shape.
//
// The program's resources are embedded by library ostrel_resources from the
// folders of resources/ (resources/png/<id>.png is type "PNG", jpg/<id>.jpg
// "JPG", bitmap/<id>.bmp "BITMAP" = RT_BITMAP, icon/<id>-<px>.png the icon
// <id> at <px> pixels). Bytes registered with PlatformRegisterResource come
// first. Resource bytes live for the whole run, as in a loaded module.
#pragma once

#include "platform/windef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct HINSTANCE__;
struct HRSRC__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
using SIZE_T = std::size_t;
using ULONG_PTR = std::uintptr_t;

// An integer resource name or type: the id in the low word of a pointer value.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA(i) MAKEINTRESOURCE(i)
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// The program's one module; any module value (null too) means it.
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);

// name: MAKEINTRESOURCE(id), "#<id>" or a plain name; type: "PNG", "JPG",
// "BITMAP" or RT_BITMAP (the same), or any other name or integer type.
// Null (error ERROR_RESOURCE_NAME_NOT_FOUND) when there is none.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
inline HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) { return FindResource(module, name, type); }
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL loaded);   // the bytes; valid for the whole run
DWORD SizeofResource(HMODULE module, HRSRC res);
inline BOOL FreeResource(HGLOBAL) { return FALSE; }

constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Movable memory blocks (the handle is checked; a bad one fails).
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);   // FALSE once the lock count is back at 0
HGLOBAL GlobalFree(HGLOBAL mem);  // null on success, the handle on failure
SIZE_T GlobalSize(HGLOBAL mem);

// For tests: bytes for (type, id) that take precedence over the embedded
// resources; registering the same key again replaces them (pointers handed
// out earlier stay valid). Type as for FindResource.
void PlatformRegisterResource(LPCSTR type, UINT id, const void* bytes, std::size_t size);
void PlatformRegisterResource(LPCSTR type, UINT id, const std::vector<BYTE>& bytes);
// Forgets every registered resource of the type (all types for null).
void PlatformUnregisterResources(LPCSTR type);
// The pixel sizes of the icon resource id, smallest first (empty: none).
std::vector<int> PlatformIconSizes(UINT id);
// The bytes (a PNG file) of the icon id at px pixels; false when there is none.
bool PlatformIconBytes(UINT id, int px, const BYTE** bytes, std::size_t* size);
