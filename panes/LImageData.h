// Images of the skin: device bitmaps (BITMAP resources, off-screen buffers,
// caches) and decoded PNG/JPG images, the bank that loads each image once by
// id, references into the bank and images cut into frames. UI thread only.
#pragma once

#include <memory>

#include "foundation/LObjLinker.h"
#include "platform/gdiplus.h"
#include "platform/wingdi.h"

class LGraphPort;

// MaskBlt raster operation of the toolkit: where the mask is 1 the
// destination shows through, where it is 0 the source is copied.
constexpr DWORD LROP_MASKED = 0xCCAC0000u;

class LImageData : public LObjLinker<LImageData> {
public:
    LImageData() = default;
    LImageData(const LImageData&) = delete;
    LImageData& operator=(const LImageData&) = delete;
    // Leaves the bank's list when still in it.
    ~LImageData() override;

    // Scaled draw of the source rectangle (null: the whole image).
    virtual void StretchDraw(LGraphPort*, const RECT& /*dst*/, const RECT* /*src*/ = nullptr) {}
    // Unscaled draw of the destination's size (null: the image rectangle)
    // from the source point (null: 0, 0) through the mask at the mask point
    // (null: the source point).
    virtual void Draw(LGraphPort* port, const RECT* dst = nullptr, const POINT* src = nullptr,
                      const POINT* mask = nullptr) = 0;
    virtual void DrawAt(LGraphPort* port, POINT at);
    virtual void AlphaDraw(LGraphPort*, const RECT& /*dst*/, const RECT& /*src*/, BLENDFUNCTION) {}
    virtual void SetSize(SIZE size) { m_rect.SetRect(0, 0, size.cx, size.cy); }
    // Whether this cached image answers a bank lookup of (id, mask id).
    virtual bool Matches(LONG /*id*/, LONG /*maskId*/) const { return false; }
    // The memory DC that holds the image, if it keeps one.
    virtual CDC* GetDC() { return nullptr; }
    // Converts the image once into a device bitmap.
    virtual void Prepare() {}

    CSize GetSize() const { return m_rect.Size(); }
    LONG GetWidth() const { return m_rect.Width(); }
    LONG GetHeight() const { return m_rect.Height(); }
    const CRect& GetImageRect() const { return m_rect; }
    LONG GetBitsPerPixel() const { return m_bitsPerPixel; }

protected:
    CRect m_rect;
    LONG m_bitsPerPixel = 0;
};

// An image drawn from a device bitmap held elsewhere.
class LImageDataBmpRef : public LImageData {
public:
    explicit LImageDataBmpRef(CBitmap* bitmap = nullptr) : m_bitmap(bitmap) {}

    CBitmap* GetDrawnBitmap() const { return m_bitmap; }

protected:
    CBitmap* m_bitmap;
};

// A device bitmap image, from a BITMAP resource or made empty, with an
// optional monochrome mask. Mask id: 0 none, > 0 a BITMAP resource, < 0 a
// colour key in the low 24 bits.
class LImageDataBmp : public LImageDataBmpRef, public CBitmap {
public:
    // Empty (the base of buffers and caches).
    LImageDataBmp();
    // Loads the resource at once; a failed load leaves an empty image.
    LImageDataBmp(LONG resourceId, LONG maskId);

    void StretchDraw(LGraphPort* port, const RECT& dst, const RECT* src = nullptr) override;
    void Draw(LGraphPort* port, const RECT* dst = nullptr, const POINT* src = nullptr,
              const POINT* mask = nullptr) override;
    void AlphaDraw(LGraphPort* port, const RECT& dst, const RECT& src, BLENDFUNCTION blend) override;
    bool Matches(LONG id, LONG maskId) const override { return id == m_resourceId && maskId == m_maskId; }
    // The mask, or null without one.
    virtual CBitmap* GetMask();

    LONG GetResourceId() const { return m_resourceId; }
    LONG GetMaskId() const { return m_maskId; }

protected:
    void Load(LONG resourceId, LONG maskId);
    void MakeMaskFromColor(COLORREF key);

    LONG m_resourceId = 0;
    LONG m_maskId = 0;
    CBitmap m_maskBitmap;
};

// A screen-compatible bitmap kept selected in its own memory DC: the buffer
// of an off-screen port.
class LImageDataBmpOffScr : public LImageDataBmp {
public:
    LImageDataBmpOffScr() = default;
    ~LImageDataBmpOffScr() override;

    CDC* GetDC() override { return m_memDC.GetSafeHdc() ? &m_memDC : nullptr; }

    // Each side at least 1 pixel; the content is not kept.
    void Create(SIZE size);
    void Resize(SIZE size);
    // The size of the bitmap itself (at least 1 x 1 once created).
    CSize GetBitmapSize() const { return m_bitmapSize; }

private:
    CDC m_memDC;
    HGDIOBJ m_previous = nullptr;
    CSize m_bitmapSize;
};

// The device-bitmap cache of a decoded image.
class LImageDataBmpCache : public LImageDataBmp {
public:
    LImageDataBmpCache() = default;

    friend class LImageDataGDIP;
};

// A decoded PNG or JPG resource, drawn with per-pixel alpha until prepared.
class LImageDataGDIP : public LImageData {
public:
    LImageDataGDIP() = default;
    ~LImageDataGDIP() override;

    void StretchDraw(LGraphPort* port, const RECT& dst, const RECT* src = nullptr) override;
    void Draw(LGraphPort* port, const RECT* dst = nullptr, const POINT* src = nullptr,
              const POINT* mask = nullptr) override;
    // PNG and JPG images ignore the mask id.
    bool Matches(LONG id, LONG) const override { return id == m_resourceId; }
    void Prepare() override;

    bool IsPrepared() const { return m_cache.GetSafeHandle() != nullptr; }

    // False (and nothing kept) when the resource is missing or does not decode.
    bool Load(LONG id, LPCSTR type);

private:
    void Free();

    LONG m_resourceId = -1;
    HGLOBAL m_block = nullptr;   // the resource copy the decoded image was read from
    std::unique_ptr<Gdiplus::Bitmap> m_gdipBitmap;
    LImageDataBmpCache m_cache;
};

class LImageDataPNG : public LImageDataGDIP {
public:
    // Null when there is no such resource or it does not decode.
    static LImageDataPNG* Create(LONG id);
};

class LImageDataJPG : public LImageDataGDIP {
public:
    static LImageDataJPG* Create(LONG id);
};

// Every image of the run, loaded on first lookup and kept until DeleteAll.
class LImageBank {
public:
    constexpr LImageBank() = default;
    LImageBank(const LImageBank&) = delete;
    LImageBank& operator=(const LImageBank&) = delete;
    ~LImageBank() { DeleteAll(); }

    // PNG, then JPG, then BITMAP; a BITMAP that fails to load stays as an
    // empty image, so the failure is not retried.
    LImageData* GetImage(LONG id, LONG maskId);
    void DeleteAll();

private:
    static constexpr int LIST_COUNT = 9;   // lookups use id AND 7; the last is never filled
    LObjLinkerAnchor m_lists[LIST_COUNT];
};

extern LImageBank g_imageBank;

// Points at a bank image; never deletes it.
class LImageDataRef {
public:
    LImageDataRef() = default;
    LImageDataRef(LONG id, LONG maskId) : m_image(g_imageBank.GetImage(id, maskId)) {}
    LImageDataRef(const LImageDataRef&) = default;
    LImageDataRef& operator=(const LImageDataRef&) = default;
    virtual ~LImageDataRef() = default;

    LImageData* GetImage() const { return m_image; }

protected:
    LImageData* m_image = nullptr;
};

// An image cut into N equal frames.
class LIndexedImage : public LImageDataRef {
public:
    LIndexedImage() = default;
    LIndexedImage(LONG id, LONG maskId) : LImageDataRef(id, maskId) {}

    virtual void CalcFrameSize() = 0;
    virtual CPoint GetFrameOrigin(int index) const = 0;

    // The index is clamped to 0..N-1; null point: (0, 0).
    void DrawFrame(LGraphPort* port, int index, const POINT* at = nullptr);
    CSize GetFrameSize() const { return CSize(m_frameWidth, m_frameHeight); }
    LONG GetFrameCount() const { return m_count; }

protected:
    LONG m_frameWidth = 0;
    LONG m_frameHeight = 0;
    LONG m_count = 1;
};

// Frames stacked vertically.
class LIndexedImageV : public LIndexedImage {
public:
    LIndexedImageV(LONG id, int count);

    void CalcFrameSize() override { m_frameHeight /= m_count; }
    CPoint GetFrameOrigin(int index) const override { return CPoint(0, index * m_frameHeight); }
};

// Holds GDI+ running for the application object's lifetime.
class LGDIPlus {
public:
    LGDIPlus();
    LGDIPlus(const LGDIPlus&) = delete;
    LGDIPlus& operator=(const LGDIPlus&) = delete;
    ~LGDIPlus();

private:
    ULONG_PTR m_token = 0;
};
