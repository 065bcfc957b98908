/*
 * Finds skin images by id, loads them on first use and draws them into the DC of a port. GetImage
 * searches one list of the bank, then tries PNG, JPG and finally a bitmap resource, and the list
 * owns the result until DeleteAll. Bitmap images draw with GDI, through a mask if they have one;
 * decoded ones draw with GDI+ until Prepare moves them into a bitmap cache that then takes the
 * calls. GDI+ has to be running before a decoded image is loaded and until it is deleted.
 */
#include "panes/LImageData.h"

#include <cstring>
#include <optional>

#include "panes/LGraphPort.h"
#include "platform/resource.h"

LImageBank g_imageBank;

// ---------------------------------------------------------------------------
// LImageData

LImageData::~LImageData()
{
    if (GetList())
        GetList()->Remove(static_cast<LObjLinker<LImageData>*>(this));
}

void LImageData::DrawAt(LGraphPort* port, POINT at)
{
    CRect dst = m_rect;
    dst.OffsetRect(at);
    Draw(port, &dst, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// LImageDataBmp

LImageDataBmp::LImageDataBmp() : LImageDataBmpRef(nullptr)
{
    m_bitmap = this;
}

LImageDataBmp::LImageDataBmp(LONG resourceId, LONG maskId) : LImageDataBmpRef(nullptr)
{
    m_bitmap = this;
    Load(resourceId, maskId);
}

void LImageDataBmp::Load(LONG resourceId, LONG maskId)
{
    m_resourceId = resourceId;
    m_maskId = maskId;
    m_rect.SetRectEmpty();
    if (resourceId != 0 && LoadBitmap(static_cast<UINT>(resourceId))) {
        BITMAP bm{};
        if (GetBitmap(&bm)) {
            m_rect.SetRect(0, 0, bm.bmWidth, bm.bmHeight);
            m_bitsPerPixel = bm.bmBitsPixel;
        }
    }
    // A negative id carries the key colour in its low 24 bits: -1 gives 0xFFFFFF, white. The mask
    // comes after the bitmap load because it takes its size and pixels from the bitmap.
    if (maskId < 0)
        MakeMaskFromColor(static_cast<COLORREF>(maskId) & 0xFFFFFF);
    else if (maskId > 0)
        m_maskBitmap.LoadBitmap(static_cast<UINT>(maskId));
}

// Builds a one-bit mask of the image's size, with 1 where a pixel equals the key and 0 elsewhere.
// LROP_MASKED then leaves the destination alone at the 1 pixels.
void LImageDataBmp::MakeMaskFromColor(COLORREF key)
{
    const int w = m_rect.Width();
    const int h = m_rect.Height();
    if (!GetSafeHandle() || w <= 0 || h <= 0)
        return;
    if (!m_maskBitmap.CreateBitmap(w, h, 1, 1, nullptr))
        return;
    LSafeDC image(static_cast<CDC*>(nullptr), static_cast<CBitmap*>(this));
    LSafeDC mask(static_cast<CDC*>(nullptr), &m_maskBitmap);
    if (!image.IsReady() || !mask.IsReady())
        return;
    // Colour to monochrome: pixels of the source DC's background colour become 1.
    image.SetBkColor(key);
    mask.BitBlt(0, 0, w, h, &image, 0, 0, SRCCOPY);
}

CBitmap* LImageDataBmp::GetMask()
{
    if (m_maskId == 0 || !m_maskBitmap.GetSafeHandle())
        return nullptr;
    return &m_maskBitmap;
}

namespace {

// The DC an image bitmap is drawn from: its own, or a temporary one.
class SourceDC {
public:
    // An off-screen image's bitmap stays selected in its own memory DC, and GDI lets a bitmap be
    // in only one DC at a time, so that DC comes first. A temporary DC lives as long as this
    // object, which has to outlive the blit.
    SourceDC(LImageData& image, CBitmap* bitmap, LGraphPort* port)
    {
        m_dc = image.GetDC();
        if (!m_dc) {
            m_temp.emplace(port, bitmap);
            if (m_temp->IsReady())
                m_dc = &*m_temp;
        }
    }
    CDC* Get() const { return m_dc; }

private:
    std::optional<LSafeDC> m_temp;
    CDC* m_dc = nullptr;
};

}  // namespace

// Copies without scaling: the destination gives the size, and the source and mask points only
// shift where reading starts. Nothing is drawn if the port has no DC or the bitmap did not load.
void LImageDataBmp::Draw(LGraphPort* port, const RECT* dst, const POINT* src, const POINT* mask)
{
    CDC* out = port->GetDC();
    if (!out || !GetSafeHandle())
        return;
    const CRect d = dst ? CRect(*dst) : m_rect;
    const CPoint s = src ? CPoint(*src) : CPoint(0, 0);
    const CPoint m = mask ? CPoint(*mask) : s;
    SourceDC source(*this, m_bitmap, port);
    if (!source.Get())
        return;
    CBitmap* maskBitmap = GetMask();
    // A monochrome image drawn on a transparent background masks itself.
    if (!maskBitmap && m_bitsPerPixel == 1 && port->GetBkColor() == CLR_NONE)
        maskBitmap = m_bitmap;
    if (maskBitmap)
        out->MaskBlt(d.left, d.top, d.Width(), d.Height(), source.Get(), s.x, s.y, *maskBitmap, m.x, m.y,
                     LROP_MASKED);
    else
        out->BitBlt(d.left, d.top, d.Width(), d.Height(), source.Get(), s.x, s.y, SRCCOPY);
}

void LImageDataBmp::StretchDraw(LGraphPort* port, const RECT& dst, const RECT* src)
{
    CDC* out = port->GetDC();
    if (!out || !GetSafeHandle())
        return;
    const CRect d(dst);
    const CRect s = src ? CRect(*src) : m_rect;
    SourceDC source(*this, m_bitmap, port);
    if (source.Get())
        out->StretchBlt(d.left, d.top, d.Width(), d.Height(), source.Get(), s.left, s.top, s.Width(), s.Height(),
                        SRCCOPY);
}

void LImageDataBmp::AlphaDraw(LGraphPort* port, const RECT& dst, const RECT& src, BLENDFUNCTION blend)
{
    CDC* out = port->GetDC();
    if (!out || !GetSafeHandle())
        return;
    const CRect d(dst);
    const CRect s(src);
    SourceDC source(*this, m_bitmap, port);
    if (source.Get())
        out->AlphaBlend(d.left, d.top, d.Width(), d.Height(), source.Get(), s.left, s.top, s.Width(), s.Height(),
                        blend);
}

// ---------------------------------------------------------------------------
// LImageDataBmpOffScr

LImageDataBmpOffScr::~LImageDataBmpOffScr()
{
    // GDI does not delete a bitmap that is still selected into a DC. The old one goes back in
    // here, before the CBitmap base destructor deletes ours.
    if (m_memDC.GetSafeHdc() && m_previous)
        ::SelectObject(m_memDC.GetSafeHdc(), m_previous);
    m_memDC.DeleteDC();
}

void LImageDataBmpOffScr::Create(SIZE size)
{
    if (m_memDC.GetSafeHdc()) {
        Resize(size);
        return;
    }
    // The bitmap is at least 1 x 1 while the image rectangle keeps the requested size: (0, 20)
    // gives a 1 x 20 bitmap and a rectangle 0 wide.
    const int w = size.cx > 1 ? size.cx : 1;
    const int h = size.cy > 1 ? size.cy : 1;
    if (!Attach(::CreateCompatibleBitmap(nullptr, w, h)))
        return;
    m_bitmapSize = CSize(w, h);
    m_bitsPerPixel = 32;
    LImageData::SetSize(size);
    if (m_memDC.CreateCompatibleDC(nullptr))
        m_previous = ::SelectObject(m_memDC.GetSafeHdc(), GetSafeHandle());
}

// The new bitmap is made first, so a failure leaves the old one and its size in use.
void LImageDataBmpOffScr::Resize(SIZE size)
{
    const int w = size.cx > 1 ? size.cx : 1;
    const int h = size.cy > 1 ? size.cy : 1;
    HBITMAP fresh = ::CreateCompatibleBitmap(nullptr, w, h);
    if (!fresh)
        return;
    // Selecting the new bitmap takes the old one out of the DC, which DeleteObject needs.
    // m_previous stays the DC's original bitmap for the destructor.
    if (m_memDC.GetSafeHdc())
        ::SelectObject(m_memDC.GetSafeHdc(), fresh);
    DeleteObject();
    Attach(fresh);
    m_bitmapSize = CSize(w, h);
    LImageData::SetSize(size);
}

// ---------------------------------------------------------------------------
// LImageDataGDIP

LImageDataGDIP::~LImageDataGDIP()
{
    Free();
}

// The decoded bitmap goes first because GDI+ may still read from the stream over m_block. Nulling
// the block makes a second call harmless.
void LImageDataGDIP::Free()
{
    m_gdipBitmap.reset();
    if (m_block) {
        ::GlobalUnlock(m_block);
        ::GlobalFree(m_block);
        m_block = nullptr;
    }
}

bool LImageDataGDIP::Load(LONG id, LPCSTR type)
{
    HRSRC res = ::FindResource(nullptr, MAKEINTRESOURCE(id), type);
    if (!res)
        return false;
    HGLOBAL loaded = ::LoadResource(nullptr, res);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    const DWORD size = ::SizeofResource(nullptr, res);
    if (!bytes || size == 0)
        return false;
    // CreateStreamOnHGlobal needs movable global memory, so the resource bytes are copied into
    // such a block. It stays locked until Free.
    m_block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    void* copy = m_block ? ::GlobalLock(m_block) : nullptr;
    if (!copy) {
        Free();
        return false;
    }
    std::memcpy(copy, bytes, size);
    IStream* stream = nullptr;
    // FALSE keeps the block ours: releasing the stream does not free it, Free does.
    if (FAILED(::CreateStreamOnHGlobal(m_block, FALSE, &stream)) || !stream) {
        Free();
        return false;
    }
    m_gdipBitmap.reset(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    // FromStream can return an object that holds only an error, so the status is checked as well
    // as the pointer.
    if (!m_gdipBitmap || m_gdipBitmap->GetLastStatus() != Gdiplus::Ok) {
        Free();
        return false;
    }
    m_resourceId = id;
    m_rect.SetRect(0, 0, static_cast<int>(m_gdipBitmap->GetWidth()), static_cast<int>(m_gdipBitmap->GetHeight()));
    m_bitsPerPixel = 32;
    return true;
}

void LImageDataGDIP::Draw(LGraphPort* port, const RECT* dst, const POINT* src, const POINT* mask)
{
    if (IsPrepared()) {
        m_cache.Draw(port, dst, src, mask);
        return;
    }
    CDC* out = port->GetDC();
    if (!out || !m_gdipBitmap)
        return;
    const CRect d = dst ? CRect(*dst) : m_rect;
    const CPoint s = src ? CPoint(*src) : CPoint(0, 0);
    Gdiplus::Graphics graphics(out->GetSafeHdc());
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.DrawImage(m_gdipBitmap.get(), Gdiplus::Rect(d.left, d.top, d.Width(), d.Height()), s.x, s.y, d.Width(),
                       d.Height(), Gdiplus::UnitPixel);
}

void LImageDataGDIP::StretchDraw(LGraphPort* port, const RECT& dst, const RECT* src)
{
    if (IsPrepared()) {
        m_cache.StretchDraw(port, dst, src);
        return;
    }
    CDC* out = port->GetDC();
    if (!out || !m_gdipBitmap)
        return;
    const CRect d(dst);
    const CRect s = src ? CRect(*src) : m_rect;
    Gdiplus::Graphics graphics(out->GetSafeHdc());
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.DrawImage(m_gdipBitmap.get(), Gdiplus::Rect(d.left, d.top, d.Width(), d.Height()), s.left, s.top,
                       s.Width(), s.Height(), Gdiplus::UnitPixel);
}

// Renders the decoded image once into m_cache, whose handle makes IsPrepared true, so a second
// call does nothing. If no bitmap can be made, drawing stays with GDI+.
void LImageDataGDIP::Prepare()
{
    if (IsPrepared() || !m_gdipBitmap)
        return;
    const int w = m_rect.Width() > 0 ? m_rect.Width() : 1;
    const int h = m_rect.Height() > 0 ? m_rect.Height() : 1;
    if (!m_cache.Attach(::CreateCompatibleBitmap(nullptr, w, h)))
        return;
    m_cache.SetSize(m_rect.Size());
    m_cache.m_bitsPerPixel = 32;
    {
        LSafeDC dc(static_cast<CDC*>(nullptr), &m_cache);
        if (dc.IsReady()) {
            Gdiplus::Graphics graphics(dc.GetSafeHdc());
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
            graphics.DrawImage(m_gdipBitmap.get(), Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
        }
    }
    // From here on the image is a plain device bitmap: its transparency is gone.
    Free();
}

namespace {

template <class T>
T* CreateDecoded(LONG id, LPCSTR type)
{
    auto* image = new T();
    if (!image->Load(id, type)) {
        delete image;
        return nullptr;
    }
    return image;
}

}  // namespace

LImageDataPNG* LImageDataPNG::Create(LONG id)
{
    return CreateDecoded<LImageDataPNG>(id, "PNG");
}

LImageDataJPG* LImageDataJPG::Create(LONG id)
{
    return CreateDecoded<LImageDataJPG>(id, "JPG");
}

// ---------------------------------------------------------------------------
// LImageBank

LImageData* LImageBank::GetImage(LONG id, LONG maskId)
{
    // The low three bits of the id pick the list, so id 140 is searched only in list 4. There,
    // bitmap 140 with masks 0 and -1 makes two entries, while a PNG or JPG answers for whatever
    // mask is asked.
    LObjLinkerAnchor& list = m_lists[static_cast<DWORD>(id) & 7];
    for (LObjLinkerNode* p = list.GetHead(); p; p = p->GetNext()) {
        LImageData* image = LObjLinker<LImageData>::FromNode(p);
        if (image->Matches(id, maskId))
            return image;
    }
    LImageData* image = LImageDataPNG::Create(id);
    if (!image)
        image = LImageDataJPG::Create(id);
    if (!image)
        image = new LImageDataBmp(id, maskId);
    list.AddTail(static_cast<LObjLinker<LImageData>*>(image));
    return image;
}

void LImageBank::DeleteAll()
{
    // Each delete unlinks the head, so the next GetHead returns another node until the list is
    // empty. An LImageDataRef keeps a plain pointer and must not be drawn afterwards.
    for (LObjLinkerAnchor& list : m_lists) {
        while (LObjLinkerNode* p = list.GetHead())
            delete LObjLinker<LImageData>::FromNode(p);   // unlinks itself
    }
}

// ---------------------------------------------------------------------------
// References and frames

void LIndexedImage::DrawFrame(LGraphPort* port, int index, const POINT* at)
{
    if (!m_image)
        return;
    if (index < 0)
        index = 0;
    if (index > m_count - 1)
        index = m_count - 1;
    CRect dst(0, 0, m_frameWidth, m_frameHeight);
    if (at)
        dst.OffsetRect(*at);
    const CPoint src = GetFrameOrigin(index);
    // The mask is read from its corner for every frame, so a mask the size of one frame serves
    // them all.
    const CPoint mask(0, 0);
    m_image->Draw(port, &dst, &src, &mask);
}

LIndexedImageV::LIndexedImageV(LONG id, int count) : LIndexedImage(id, 0)
{
    m_count = count < 1 ? 1 : count;
    if (m_image) {
        m_frameWidth = m_image->GetWidth();
        // Whole-number division: a height of 50 with 4 frames gives 12, and the last 2 rows belong
        // to no frame.
        m_frameHeight = m_image->GetHeight() / m_count;
    }
}

// ---------------------------------------------------------------------------
// LGDIPlus

LGDIPlus::LGDIPlus()
{
    Gdiplus::GdiplusStartupInput input;
    // A zero token records that GDI+ did not start, and the destructor then skips the shutdown.
    if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok)
        m_token = 0;
}

// GDI+ objects have to be deleted before the shutdown, so the bank must hold no decoded images by
// then.
LGDIPlus::~LGDIPlus()
{
    if (m_token) {
        Gdiplus::GdiplusShutdown(m_token);
        m_token = 0;
    }
}
