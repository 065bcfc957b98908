// Graph ports: what panes paint into. A port wraps a device context with a
// pen position, a toolkit font and colours; a paint context (LGPFocusDraw)
// moves the origin to a pane, clips to its visible rectangle and records the
// painted area, so that nested paints flush once with their union. Also the
// small GDI scope guards and the image-stretching routines of frames and
// bars. UI thread only.
#pragma once

#include <memory>

#include "panes/LImageData.h"
#include "platform/wingdi.h"

class LPane;
class LTextFont;

// The toolkit's default font (the 8-pixel bitmap font).
LTextFont* LGetDefaultFont();

// An object a port owns and destroys with itself.
class LGraphPortAttachment {
public:
    virtual ~LGraphPortAttachment() = default;
};

class LGraphPort {
public:
    LGraphPort();
    LGraphPort(const LGraphPort&) = delete;
    LGraphPort& operator=(const LGraphPort&) = delete;
    virtual ~LGraphPort();

    virtual void OnReserved1(LONG, LONG) {}
    virtual void OnReserved2(LONG) {}
    // The painted rectangle (device coordinates) is ready for its target.
    virtual void FlushRect(const RECT&) {}

    CDC* GetDC() const { return m_dc; }
    void MoveTo(int x, int y)
    {
        m_penX = x;
        m_penY = y;
    }
    // Text drawn next stands on the baseline y.
    void MoveToBaseline(int x, int y);
    LONG GetPenX() const { return m_penX; }
    LONG GetPenY() const { return m_penY; }
    void AdvancePen(int dx) { m_penX += dx; }

    void SetFont(LTextFont* font) { m_font = font; }
    LTextFont* GetFont() const { return m_font; }

    // Text -1 leaves the DC's text colour; background -1 is transparent.
    void SetColors(COLORREF text, COLORREF back);
    void SetTextColor(COLORREF text);
    void SetBkColor(COLORREF back);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBkColor() const { return m_bkColor; }

    // Draws at the pen in the port's colours and font; answers the width.
    int DrawText(LPCSTR text);
    void FillSolidRect(const RECT& rect, COLORREF color);

    // Closes one paint context; the outermost flushes the dirty rectangle.
    void EndDraw();
    LONG GetDrawNest() const { return m_drawNest; }
    const CRect& GetDirtyRect() const { return m_dirty; }

    void SetAttachment(std::unique_ptr<LGraphPortAttachment> attachment) { m_attachment = std::move(attachment); }
    LGraphPortAttachment* GetAttachment() const { return m_attachment.get(); }

protected:
    CDC* m_dc = nullptr;

private:
    friend class LGPFocusDraw;

    LONG m_penX = 0;
    LONG m_penY = 0;
    LTextFont* m_font;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    LONG m_drawNest = 0;
    CRect m_dirty;
    std::unique_ptr<LGraphPortAttachment> m_attachment;
    [[maybe_unused]] DWORD m_reserved = 0;
};

// A port over a memory bitmap: the back buffer of an off-screen pane.
class LGraphPortOffScr : public LGraphPort {
public:
    // The owner repaints (and copies on) what was painted; null: nobody.
    explicit LGraphPortOffScr(LPane* owner = nullptr, SIZE size = SIZE{0, 0});

    // Re-creates the bitmap (at least 1 x 1) filled with black.
    void SetSize(SIZE size);
    // Grows the bitmap (content lost) only when it must; never shrinks.
    void GrowToFit(SIZE size);
    // Asks the owner to repaint the area (through-parent off).
    void FlushRect(const RECT& rect) override;
    // Copies the area of the buffer to the same area of the target.
    void CopyTo(const RECT& rect, LGraphPort* target);

    CSize GetUsedSize() const { return CSize(m_usedWidth, m_usedHeight); }
    CSize GetBitmapSize() const { return m_buffer.GetBitmapSize(); }
    CPoint GetOrigin() const { return CPoint(m_originX, m_originY); }
    LPane* GetOwner() const { return m_owner; }
    void SetOwner(LPane* owner) { m_owner = owner; }
    void SetMask(bool mask) { m_mask = mask ? 1 : 0; }
    LImageDataBmpOffScr& GetBuffer() { return m_buffer; }

private:
    LONG m_originX = 0;   // stays 0: no pane of the program moves a buffer
    LONG m_originY = 0;
    LPane* m_owner;
    LImageDataBmpOffScr m_buffer;
    LONG m_usedWidth = 0;
    LONG m_usedHeight = 0;
    BYTE m_mask = 0;
};

// Where hidden panes paint: nowhere that shows.
class LGraphPortNull : public LGraphPortOffScr {
public:
    // Made on first use, so that it never precedes the platform's own statics.
    static LGraphPortNull& Instance();

private:
    LGraphPortNull() = default;
};

// Paint context of one pane paint (a stack object).
class LGPFocusDraw {
public:
    // Clip: the pane's visible rectangle (if visible or forced), intersected
    // with the given local rectangle.
    LGPFocusDraw(LGraphPort* port, LPane* pane, const RECT* clip = nullptr, bool force = false);
    LGPFocusDraw(const LGPFocusDraw&) = delete;
    LGPFocusDraw& operator=(const LGPFocusDraw&) = delete;
    ~LGPFocusDraw();

    // Records the painted rectangle, removes the clip, restores the origin.
    void End();
    const CRect& GetPaintedRect() const { return m_painted; }

private:
    void SetupOriginAndClip(const RECT* clip, bool force);

    LGraphPort* m_port;
    LPane* m_pane;
    LGraphPort* m_nestPort;
    CDC* m_dc;
    CPoint m_savedOrigin;
    CRect m_painted;
    bool m_ended = false;
};

// Narrows the clip inside a paint and puts the clip box back afterwards.
class LGPClipSaver {
public:
    LGPClipSaver(LGraphPort* port, LPane* pane, const RECT* rect = nullptr);
    LGPClipSaver(const LGPClipSaver&) = delete;
    LGPClipSaver& operator=(const LGPClipSaver&) = delete;
    ~LGPClipSaver();

    // ANDs a pane-local rectangle into the clip; nothing for null.
    void IntersectClip(const RECT* rect);

private:
    [[maybe_unused]] LGraphPort* m_port;
    LPane* m_pane;
    CDC* m_dc;
    CRect m_savedBox;
};

// ---- GDI scope guards ------------------------------------------------------------

// A memory DC compatible with a port's DC (or the screen) holding one object.
class LSafeDC : public CDC {
public:
    LSafeDC(LGraphPort* port, CGdiObject* object);
    LSafeDC(CDC* compatible, CGdiObject* object);
    ~LSafeDC() override;

    bool IsReady() const { return m_hDC != nullptr; }

private:
    void Open(CDC* compatible, CGdiObject* object);

    HGDIOBJ m_previous = nullptr;
};

class LDCPenSaver {
public:
    explicit LDCPenSaver(CDC* dc);
    LDCPenSaver(const LDCPenSaver&) = delete;
    LDCPenSaver& operator=(const LDCPenSaver&) = delete;
    ~LDCPenSaver();

private:
    CDC* m_dc;
    HGDIOBJ m_previous = nullptr;
};

// A 1-pixel solid pen selected into the port's DC for the guard's lifetime.
class LSafeSolidPen : public CPen {
public:
    LSafeSolidPen(LGraphPort* port, COLORREF color);
    ~LSafeSolidPen() override;

private:
    LDCPenSaver m_saver;
};

class LGPFontSaver {
public:
    explicit LGPFontSaver(LGraphPort* port) : m_port(port), m_font(port->GetFont()) {}
    LGPFontSaver(const LGPFontSaver&) = delete;
    LGPFontSaver& operator=(const LGPFontSaver&) = delete;
    ~LGPFontSaver() { m_port->SetFont(m_font); }

private:
    LGraphPort* m_port;
    LTextFont* m_font;
};

// ---- drawing routines ------------------------------------------------------------

// The end point is not painted.
void LGPDrawLine(LGraphPort* port, POINT from, POINT to, COLORREF color);
// The source part of the image, unscaled, with its top-left at the point.
void LGPDrawImagePart(LGraphPort* port, LImageData* image, const RECT& src, POINT at);
// Left and right thirds unscaled, the middle third stretched.
void LGPDrawImage3H(LGraphPort* port, LImageData* image, const RECT& src, const RECT& dst);
// Nine parts: corners unscaled, edges stretched; the centre is left alone
// (Frame) or stretched too (Fill).
void LGPDrawImage9Frame(LGraphPort* port, LImageData* image, const RECT& dst);
void LGPDrawImage9Fill(LGraphPort* port, LImageData* image, const RECT& dst);

// The value as decimal text right-aligned in exactly n characters plus a NUL
// (buffer of n + 1). Digits that do not fit are dropped from the left.
void FormatDecimalField(char* buffer, int n, LONG value, char fill);
