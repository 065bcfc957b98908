// The GDI handle table, stock objects, pens, brushes, fonts and the MFC
// object wrappers.
#include "platform/gdi_internal.h"
#include "platform/kernel.h"
#include "platform/wingdi.h"

#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ostrel_platform::gdi {
namespace {

// Built on first use and never destroyed, so handles work in static
// constructors and destructors. Handle values are never reused.
struct ObjectTable {
    // Guards both the map and the counter. It is not recursive, so nothing that may come back to
    // the table can run while it is held.
    std::mutex m;
    std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> map;
    // AddObject raises this before using it, so the first handle is 0x20000004 and a null handle
    // can mean "no object".
    std::uintptr_t next = 0x20000000;
};

// The local static is initialised once even when several threads arrive together, so a static
// constructor in another source file can call AddObject at any point of start-up.
ObjectTable& Objects()
{
    static ObjectTable* table = new ObjectTable;
    return *table;
}

}  // namespace

// The table becomes an owner of the object. A null object gives a null handle, so a failed
// creation can be passed straight through.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object)
{
    if (!object)
        return nullptr;
    ObjectTable& t = Objects();
    std::lock_guard<std::mutex> lock(t.m);
    t.next += 4;
    t.map.emplace(t.next, std::move(object));
    return reinterpret_cast<HGDIOBJ>(t.next);
}

// Returns a shared owner, so the object outlives a RemoveObject that happens while the caller
// still works with it. Null and unknown handles both give null, and no last error is set here.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle)
{
    if (!handle)
        return nullptr;
    ObjectTable& t = Objects();
    std::lock_guard<std::mutex> lock(t.m);
    auto it = t.map.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.map.end() ? nullptr : it->second;
}

// Drops only the table's share of the object. A DcState that has it selected holds another, so the
// pen or bitmap lives on there although its handle no longer resolves.
bool RemoveObject(HGDIOBJ handle)
{
    // If this was the last owner, the destructor runs when the function returns. Run under the
    // lock, a destructor that reached the table would deadlock.
    std::shared_ptr<GdiObject> gone;   // released outside the lock
    {
        ObjectTable& t = Objects();
        std::lock_guard<std::mutex> lock(t.m);
        auto it = t.map.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.map.end() || it->second->stock)
            return false;
        gone = std::move(it->second);
        t.map.erase(it);
    }
    return true;
}

namespace {

// A positive height asks for a cell height and a negative one for a character (em) height, as in
// any LOGFONT.
LOGFONT MakeLogFont(LONG height, LONG weight, const char* face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    // The structure starts zeroed and the copy stops one short of the array's end, so a long name
    // is cut but stays terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The flag is set before the object enters the table, so there is no moment when RemoveObject
// would accept the handle.
template <class T>
HGDIOBJ AddStock(std::shared_ptr<T> obj)
{
    obj->stock = true;
    return AddObject(std::move(obj));
}

struct StockObjects {
    // Indexed by the stock object number. Slots the constructor does not fill stay null, and
    // GetStockObject hands that null on.
    std::array<HGDIOBJ, 20> byIndex{};
    HBITMAP bitmap = nullptr;
    // A second font with the same LOGFONT as DEFAULT_GUI_FONT but a handle of its own, so the two
    // can be told apart by handle.
    HFONT dialogFont = nullptr;

    StockObjects()
    {
        // The order is that of the stock numbers, WHITE_BRUSH to BLACK_BRUSH: the loop uses the
        // position in this array as the index of the slot. Reordering the colours would silently
        // swap the stock brushes.
        const COLORREF brushes[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                    RGB(0, 0, 0)};
        for (int i = 0; i <= BLACK_BRUSH; ++i) {
            auto b = std::make_shared<BrushObject>();
            b->brush = LOGBRUSH{BS_SOLID, brushes[i], 0};
            byIndex[i] = AddStock(b);
        }
        auto nb = std::make_shared<BrushObject>();
        nb->brush = LOGBRUSH{BS_NULL, 0, 0};
        byIndex[NULL_BRUSH] = AddStock(nb);
        // The width sits in the x member of lopnWidth; y is not used.
        const std::pair<int, LOGPEN> pens[] = {{WHITE_PEN, LOGPEN{PS_SOLID, {1, 0}, RGB(255, 255, 255)}},
                                               {BLACK_PEN, LOGPEN{PS_SOLID, {1, 0}, RGB(0, 0, 0)}},
                                               {NULL_PEN, LOGPEN{PS_NULL, {1, 0}, RGB(0, 0, 0)}}};
        for (const auto& [index, lp] : pens) {
            auto p = std::make_shared<PenObject>();
            p->pen = lp;
            byIndex[index] = AddStock(p);
        }
        // Only the LOGFONT is stored. The face is looked up on the first call of FontObject::Face,
        // so building the stock objects does not resolve a font.
        auto font = [&](LOGFONT lf) {
            auto f = std::make_shared<FontObject>();
            f->logFont = lf;
            return AddStock(f);
        };
        // The fixed fonts have no face of their own here: Liberation Mono would
        // need another package; they are never drawn with by the program.
        byIndex[OEM_FIXED_FONT] = font(MakeLogFont(12, FW_NORMAL, "Terminal"));
        byIndex[ANSI_FIXED_FONT] = font(MakeLogFont(12, FW_NORMAL, "Courier"));
        byIndex[ANSI_VAR_FONT] = font(MakeLogFont(12, FW_NORMAL, "MS Sans Serif"));
        byIndex[SYSTEM_FONT] = font(MakeLogFont(16, FW_BOLD, "System"));
        byIndex[DEVICE_DEFAULT_FONT] = font(MakeLogFont(16, FW_BOLD, "System"));
        byIndex[SYSTEM_FIXED_FONT] = font(MakeLogFont(16, FW_NORMAL, "Fixedsys"));
        // 8 points at 96 dpi.
        byIndex[DEFAULT_GUI_FONT] = font(MakeLogFont(-11, FW_NORMAL, "MS Shell Dlg"));
        // 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11; the minus sign makes it the em
        // height.
        dialogFont = static_cast<HFONT>(font(MakeLogFont(-11, FW_NORMAL, "MS Shell Dlg")));
        auto bmp = BitmapObject::Create(1, 1, 1);
        bitmap = static_cast<HBITMAP>(AddStock(bmp));
    }
};

// Building the objects calls AddObject, which in turn builds the handle table, so the order is
// settled by first use. The StockObjects constructor must not call Stock() or GetStockObject():
// that would re-enter the initialisation of this static.
StockObjects& Stock()
{
    static StockObjects* stock = new StockObjects;
    return *stock;
}

}  // namespace

HBITMAP StockBitmap() { return Stock().bitmap; }

// Handle and object pointer are filled in pairs and must stay in step: the handle names the
// selection, the pointer keeps it alive. The remaining fields keep the defaults given in DcState.
DcState DefaultDcState()
{
    DcState s;
    s.penHandle = GetStockObject(BLACK_PEN);
    s.brushHandle = GetStockObject(WHITE_BRUSH);
    s.fontHandle = GetStockObject(SYSTEM_FONT);
    s.bitmapHandle = StockBitmap();
    s.pen = Find<PenObject>(s.penHandle);
    s.brush = Find<BrushObject>(s.brushHandle);
    s.font = Find<FontObject>(s.fontHandle);
    s.bitmap = Find<BitmapObject>(s.bitmapHandle);
    return s;
}

// The mutex is shared by all fonts, so faces are resolved one at a time. Later changes to logFont
// have no effect on a face already resolved.
std::shared_ptr<FontFace> FontObject::Face()
{
    // Fonts are used by the UI thread; made once, kept while the font lives.
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    // A separate flag is needed because face_ may be null after a failed lookup; testing the
    // pointer would repeat the lookup at each call.
    if (!resolved_) {
        face_ = ResolveFace(logFont);
        resolved_ = true;
    }
    return face_;
}

// Undoes the premultiplication. For 0x80400000 alpha is 128 and red 64, so red becomes (64 * 255 +
// 64) / 128 = 128 and the result is RGB(128, 0, 0).
COLORREF FromPixel(std::uint32_t p)
{
    const std::uint32_t a = p >> 24;
    std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Alpha 0 would divide by zero and alpha 255 changes nothing, so both pass their channels
    // through as they are.
    if (a != 0 && a != 0xFF) {
        // Adding a / 2 rounds to nearest. The cap matters when a channel exceeds its alpha: red
        // 200 with alpha 100 gives 510, which must not spill into the next byte.
        r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
    }
    return RGB(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
}

}  // namespace ostrel_platform::gdi

using namespace ostrel_platform::gdi;

// Returns 0, which is no object type, for null and unknown handles alike; the last error is
// touched only then.
DWORD GetObjectType(HGDIOBJ obj)
{
    auto o = FindObject(obj);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return o->Type();
}

HGDIOBJ GetStockObject(int index)
{
    // The size check covers the array only; an index inside it may still have an empty slot, so
    // callers have to expect null either way.
    if (index < 0 || index >= static_cast<int>(Stock().byIndex.size()))
        return nullptr;
    return Stock().byIndex[static_cast<std::size_t>(index)];
}

HFONT PlatformGetDialogFont() { return Stock().dialogFont; }

// The low word is the horizontal unit and the high word the vertical one. Dialog units convert as
// x * 6 / 4 and y * 13 / 8, so a width of 50 units is 75 pixels.
LONG GetDialogBaseUnits() { return MAKELONG(6, 13); }

// A stock object reports success but keeps its handle, so code that deletes whatever it selected
// does no harm. An object still selected in a DC loses its handle at once, its memory only when
// the DC lets go.
BOOL DeleteObject(HGDIOBJ obj)
{
    auto o = FindObject(obj);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (dynamic_cast<DcObject*>(o.get()))
        return FALSE;   // DeleteDC
    // The handle leaves the table before the wrappers are dropped: FromHandle checks the table
    // first, so a later call for this handle makes no new temporary.
    RemoveObject(obj);
    ForgetWrappers(obj);
    return TRUE;
}

// Answers for bitmaps, fonts, pens and brushes; regions and DCs give 0. The return value is the
// number of bytes written, or the number needed when out is null.
int GetObject(HGDIOBJ obj, int size, LPVOID out)
{
    auto o = FindObject(obj);
    if (!o)
        return 0;
    auto give = [&](const void* data, int n) {
        if (!out)
            return n;
        // A buffer that is too small gets nothing rather than a cut structure. A larger one is
        // filled only for the first n bytes.
        if (size < n)
            return 0;
        std::memcpy(out, data, static_cast<std::size_t>(n));
        return n;
    };
    if (auto b = std::dynamic_pointer_cast<BitmapObject>(o)) {
        // Zeroed first, so bmBits stays null: callers learn the format but get no pointer to the
        // pixels.
        BITMAP bm{};
        bm.bmWidth = b->Pixels().width;
        bm.bmHeight = b->Pixels().height;
        bm.bmWidthBytes = b->WidthBytes();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b->Pixels().bpp);
        return give(&bm, sizeof bm);
    }
    if (auto f = std::dynamic_pointer_cast<FontObject>(o))
        return give(&f->logFont, sizeof(LOGFONT));
    if (auto p = std::dynamic_pointer_cast<PenObject>(o))
        return give(&p->pen, sizeof(LOGPEN));
    if (auto br = std::dynamic_pointer_cast<BrushObject>(o))
        return give(&br->brush, sizeof(LOGBRUSH));
    return 0;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    // The range runs from PS_SOLID to PS_INSIDEFRAME and so includes PS_NULL, the pen that draws
    // nothing.
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return nullptr;
    auto p = std::make_shared<PenObject>();
    p->pen = LOGPEN{static_cast<UINT>(style), {width, 0}, color};
    return static_cast<HPEN>(AddObject(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    if (!lp)
        return nullptr;
    // Only the x member of the width counts. A style above the int range turns negative in the
    // cast and is refused by the range check in CreatePen.
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<BrushObject>();
    // Keeps the three colour bytes and drops the top one: 0x02FF0000 is stored as 0x00FF0000.
    b->brush = LOGBRUSH{BS_SOLID, color & 0x00FFFFFFu, 0};
    return static_cast<HBRUSH>(AddObject(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    // Hatched and pattern brushes are refused here, so a brush from this function is either solid
    // or null.
    if (!lb || (lb->lbStyle != BS_SOLID && lb->lbStyle != BS_NULL))
        return nullptr;
    auto b = std::make_shared<BrushObject>();
    b->brush = *lb;
    return static_cast<HBRUSH>(AddObject(b));
}

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    auto f = std::make_shared<FontObject>();
    f->logFont = *lf;
    // The caller's name may fill the whole array without a terminator; from here on it can be read
    // as a C string.
    f->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(AddObject(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR faceName)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // A null name leaves the array zeroed, which is an empty face name. The bound keeps the last
    // byte zero for long names.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// ---- MFC wrappers ----------------------------------------------------------------

namespace {

// Objects attached to handles, and temporary wrappers made by FromHandle for
// handles nobody attached; a temporary lives until its handle is deleted.
struct Wrappers {
    // Separate from the handle table's mutex. The functions below do their table lookups and
    // deletions before taking it or after releasing it, so the two are not held together.
    std::mutex m;
    // The pointers are not owned: an entry is valid only while that wrapper holds the handle, and
    // Detach has to take it out.
    std::unordered_map<HGDIOBJ, CGdiObject*> attached;
    // A handle can need several temporaries, one for each class asked for: a generic CGdiObject
    // and a CPen for the same pen, for example.
    std::unordered_map<HGDIOBJ, std::vector<std::unique_ptr<CGdiObject>>> temporary;
    std::unordered_map<HDC, CDC*> attachedDc;
    std::unordered_map<HDC, std::unique_ptr<CDC>> temporaryDc;
};

Wrappers& Wrap()
{
    static Wrappers* w = new Wrappers;
    return *w;
}

// Prefers the attached wrapper when its class fits, then an existing temporary, and makes a new
// one last, so repeated calls return the same pointer. The caller must not delete a temporary.
// Only the existence of the handle is checked, so the caller has to pick the class that suits it.
template <class T>
T* FromHandleAs(HGDIOBJ h)
{
    if (!h || !FindObject(h))
        return nullptr;
    Wrappers& w = Wrap();
    std::lock_guard<std::mutex> lock(w.m);
    if (auto it = w.attached.find(h); it != w.attached.end())
        if (T* t = dynamic_cast<T*>(it->second))
            return t;
    auto& slot = w.temporary[h];
    for (auto& t : slot)
        if (T* found = dynamic_cast<T*>(t.get()))
            return found;
    auto t = std::make_unique<T>();
    // Set directly instead of through Attach, which would lock the same mutex again and enter the
    // temporary among the attached wrappers.
    t->m_hObject = h;
    T* raw = t.get();
    slot.push_back(std::move(t));
    return raw;
}

}  // namespace

namespace ostrel_platform::gdi {

// Ends the life of the temporaries made for this handle; pointers that FromHandle returned for
// them are invalid afterwards. Attached wrappers are left alone because their owners control them.
void ForgetWrappers(HGDIOBJ handle)
{
    // The wrappers are moved here and destroyed at the end of the function, after the lock is
    // released, since their destructors may call Detach, which takes it.
    std::vector<std::unique_ptr<CGdiObject>> objs;
    std::unique_ptr<CDC> dc;
    {
        Wrappers& w = Wrap();
        std::lock_guard<std::mutex> lock(w.m);
        if (auto it = w.temporary.find(handle); it != w.temporary.end()) {
            objs = std::move(it->second);
            w.temporary.erase(it);
        }
        if (auto it = w.temporaryDc.find(static_cast<HDC>(handle)); it != w.temporaryDc.end()) {
            dc = std::move(it->second);
            w.temporaryDc.erase(it);
        }
    }
    // With the handle cleared, the wrapper's destructor finds nothing to delete. Otherwise it
    // would try to delete the handle a second time.
    for (auto& o : objs)
        o->m_hObject = nullptr;
    if (dc)
        dc->m_hDC = dc->m_hAttribDC = nullptr;
}

}  // namespace ostrel_platform::gdi

// A wrapper owns what is attached to it. To keep the GDI object beyond the wrapper, call Detach
// first.
CGdiObject::~CGdiObject() { DeleteObject(); }

// Takes ownership of the handle. A null handle returns FALSE before anything changes, so a failed
// load or creation leaves the wrapper with its previous object.
BOOL CGdiObject::Attach(HGDIOBJ obj)
{
    if (!obj)
        return FALSE;
    // This has to come before the lock, because DeleteObject goes through Detach, which takes the
    // same mutex.
    if (m_hObject)
        DeleteObject();
    m_hObject = obj;
    Wrappers& w = Wrap();
    std::lock_guard<std::mutex> lock(w.m);
    w.attached[obj] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h) {
        Wrappers& w = Wrap();
        std::lock_guard<std::mutex> lock(w.m);
        // Two wrappers can hold the same stock handle, and the map remembers the last one
        // attached. The comparison keeps the earlier one from removing the other's entry.
        if (auto it = w.attached.find(h); it != w.attached.end() && it->second == this)
            w.attached.erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach runs first, as the argument, so the wrapper is empty afterwards even when the
    // deletion returns FALSE.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ obj) { return FromHandleAs<CGdiObject>(obj); }
CPen* CPen::FromHandle(HPEN pen) { return FromHandleAs<CPen>(pen); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return FromHandleAs<CBrush>(brush); }
CRgn* CRgn::FromHandle(HRGN rgn) { return FromHandleAs<CRgn>(rgn); }
CFont* CFont::FromHandle(HFONT font) { return FromHandleAs<CFont>(font); }
CBitmap* CBitmap::FromHandle(HBITMAP bmp) { return FromHandleAs<CBitmap>(bmp); }

// lfHeight carries tenths of a point here, not pixels; CreatePointFontIndirect converts it.
BOOL CFont::CreatePointFont(int pointSizeTenths, LPCSTR faceName, CDC* dc)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSizeTenths;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc)
{
    if (!lf)
        return FALSE;
    LOGFONT copy = *lf;
    const int dpi = ::GetDeviceCaps(dc ? dc->m_hDC : nullptr, LOGPIXELSY);
    // 720 is 72 points to the inch times ten. A height of 80 (8 points) at 96 dpi gives 80 * 96 /
    // 720 = 10.67, which MulDiv rounds to 11.
    const int px = MulDiv(copy.lfHeight, dpi, 720);
    // Stored as negative whatever the sign of the input, so the size is taken as em height: 11
    // becomes -11.
    copy.lfHeight = -(px < 0 ? -px : px);
    return CreateFontIndirect(&copy);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    // The id travels in the pointer argument as a number below 65536, the Windows convention for
    // resources named by integer.
    return Attach(::LoadBitmap(nullptr, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)))));
}

BOOL CBitmap::LoadBitmap(LPCSTR name) { return Attach(::LoadBitmap(nullptr, name)); }

// ---- CDC wrappers ----------------------------------------------------------------

CDC::~CDC()
{
    // Detach clears the members and the map entry before the DC is deleted. Temporaries arrive
    // here with a null handle from ForgetWrappers, so they do not delete the DC again.
    if (m_hDC)
        ::DeleteDC(Detach());
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc)
        return FALSE;
    // Done before the lock is taken, as Detach needs the same mutex.
    if (m_hDC)
        ::DeleteDC(Detach());
    m_hDC = m_hAttribDC = dc;
    Wrappers& w = Wrap();
    std::lock_guard<std::mutex> lock(w.m);
    w.attachedDc[dc] = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h) {
        Wrappers& w = Wrap();
        std::lock_guard<std::mutex> lock(w.m);
        if (auto it = w.attachedDc.find(h); it != w.attachedDc.end() && it->second == this)
            w.attachedDc.erase(it);
    }
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

// There is at most one temporary CDC for a handle, reused by later calls and owned by the map
// until ForgetWrappers removes it.
CDC* CDC::FromHandle(HDC dc)
{
    if (!dc || !Find<DcObject>(dc))
        return nullptr;
    Wrappers& w = Wrap();
    std::lock_guard<std::mutex> lock(w.m);
    if (auto it = w.attachedDc.find(dc); it != w.attachedDc.end())
        return it->second;
    auto& slot = w.temporaryDc[dc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        // Both members are written directly: Attach would lock the mutex already held here.
        slot->m_hDC = slot->m_hAttribDC = dc;
    }
    return slot.get();
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

// The previous pen comes back as its attached wrapper or a temporary. It stays usable for
// restoring the selection until its handle is deleted or its wrapper destroyed.
CPen* CDC::SelectObject(CPen* pen)
{
    HGDIOBJ prev = ::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr);
    return prev ? CPen::FromHandle(static_cast<HPEN>(prev)) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    HGDIOBJ prev = ::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr);
    return prev ? CBrush::FromHandle(static_cast<HBRUSH>(prev)) : nullptr;
}

CFont* CDC::SelectObject(CFont* font)
{
    HGDIOBJ prev = ::SelectObject(m_hDC, font ? font->m_hObject : nullptr);
    return prev ? CFont::FromHandle(static_cast<HFONT>(prev)) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    HGDIOBJ prev = ::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr);
    return prev ? CBitmap::FromHandle(static_cast<HBITMAP>(prev)) : nullptr;
}

CGdiObject* CDC::SelectObject(CGdiObject* obj)
{
    // The class of the wrapper does not tell what the handle is, so the handle table is asked.
    // Regions are turned away before the DC is touched.
    if (obj && ::GetObjectType(obj->m_hObject) == OBJ_REGION)
        return nullptr;   // SelectClipRgn
    HGDIOBJ prev = ::SelectObject(m_hDC, obj ? obj->m_hObject : nullptr);
    return prev ? CGdiObject::FromHandle(prev) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ prev = ::SelectObject(m_hDC, ::GetStockObject(index));
    return prev ? CGdiObject::FromHandle(prev) : nullptr;
}

CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP))); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH))); }

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Starts at zero, so the result is (0, 0) should the call leave it unwritten. The similar
    // functions below do the same.
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hDC, &p);
    return CPoint(p);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetWindowOrg() const
{
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hDC, &p);
    return CPoint(p);
}

// Needs no brush: an opaque text output without text paints the rectangle in the background
// colour. The DC keeps that background colour afterwards.
void CDC::FillSolidRect(LPCRECT rc, COLORREF color)
{
    ::SetBkColor(m_hDC, color);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rc, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF color)
{
    // Right and bottom are exclusive: x = 10 with w = 5 gives right = 15 and fills columns 10 to
    // 14.
    const RECT rc{x, y, x + w, y + h};
    FillSolidRect(&rc, color);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetCurrentPosition() const
{
    POINT p{0, 0};
    ::GetCurrentPositionEx(m_hDC, &p);
    return CPoint(p);
}

BOOL CDC::TextOut(int x, int y, LPCSTR text)
{
    // Null text counts as zero characters, as strlen must not be given a null pointer.
    return ::TextOut(m_hDC, x, y, text, text ? static_cast<int>(std::strlen(text)) : 0);
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hDC, text, count, &s);
    return CSize(s);
}

CSize CDC::GetTextExtent(LPCSTR text) const
{
    return GetTextExtent(text, text ? static_cast<int>(std::strlen(text)) : 0);
}
