// The pinned screen, DCs over images the windows own, bitmaps as images,
// handles and their wrappers.
#include "gdi_test_util.h"

#include "platform/gdi_qt.h"
#include "platform/gui.h"
#include "platform/wingdi.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace gditest;

namespace {

// A memory DC with its bitmap, made during static initialisation as the
// toolkit's null port is, and still drawable once the GUI runs.
struct StaticPort {
    StaticPort()
    {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateCompatibleBitmap(nullptr, 2, 1);
        SelectObject(dc, bmp);
        SetPixel(dc, 0, 0, RGB(0, 0, 255));
    }
    HDC dc;
    HBITMAP bmp;
} g_staticPort;

TEST(GdiObjects, MadeDuringStaticInitialisationStillDraw)
{
    EXPECT_EQ(Colour('B'), GetPixel(g_staticPort.dc, 0, 0));
    EXPECT_EQ(Colour('K'), GetPixel(g_staticPort.dc, 1, 0));
    PaintedDC target({"WW"});
    EXPECT_TRUE(BitBlt(target.dc, 0, 0, 2, 1, g_staticPort.dc, 0, 0, SRCCOPY));
    EXPECT_EQ((std::vector<std::string>{"BK"}), Grid(target.dc, 2, 1));
}

TEST(GuiStart, OneScreenPinnedAt1920x1080And96Dpi)
{
    ASSERT_TRUE(PlatformGuiRunning());
    ASSERT_EQ(1, QGuiApplication::screens().size());
    const QScreen* s = QGuiApplication::primaryScreen();
    EXPECT_EQ(QRect(0, 0, 1920, 1080), s->geometry());
    EXPECT_DOUBLE_EQ(96.0, s->logicalDotsPerInchX());
    EXPECT_DOUBLE_EQ(96.0, s->logicalDotsPerInchY());
    EXPECT_DOUBLE_EQ(1.0, s->devicePixelRatio());
}

TEST(ImageDC, SystemClipBoundsEverythingAndSurvivesClipRemoval)
{
    QImage image(8, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(0, 0, 0));
    // An update region of two rectangles, as a paint event brings.
    const QRegion update = QRegion(0, 0, 3, 4) + QRegion(5, 1, 3, 2);
    CDC dc;
    ASSERT_TRUE(dc.Attach(PlatformCreateImageDC(&image, update)));
    RECT box{};
    EXPECT_EQ(COMPLEXREGION, dc.GetClipBox(&box));
    EXPECT_EQ(CRect(0, 0, 8, 4), CRect(box));
    dc.SetViewportOrg(1, 0);
    CRgn rgn;
    rgn.CreateRectRgn(2, 0, 6, 2);   // device
    EXPECT_EQ(COMPLEXREGION, dc.SelectClipRgn(&rgn, RGN_AND));
    dc.FillSolidRect(-1, 0, 8, 4, Colour('R'));   // device: everything
    dc.SelectClipRgn(nullptr);                    // the update region is still the limit
    dc.FillSolidRect(-1, 3, 8, 1, Colour('G'));   // device row 3
    dc.SetViewportOrg(0, 0);
    // Read from the image: the DC itself shows nothing outside its system clip.
    std::vector<std::string> rows;
    for (int y = 0; y < 4; ++y) {
        rows.emplace_back();
        for (int x = 0; x < 8; ++x) {
            const QRgb p = image.pixel(x, y);
            rows.back().push_back(Code(RGB(qRed(p), qGreen(p), qBlue(p))));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"KKRKKKKK", "KKRKKRKK", "KKKKKKKK", "GGGKKKKK"}), rows);
    EXPECT_EQ(CLR_INVALID, dc.GetPixel(4, 0));
    // What the DC drew is in the image itself.
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(2, 0));
    EXPECT_EQ(qRgb(0, 255, 0), image.pixel(0, 3));
    EXPECT_EQ(update & QRect(0, 0, 8, 4), PlatformDCVisibleRegion(dc));
    // A new paint brings a new system clip.
    ASSERT_TRUE(PlatformSetImageDCSystemClip(dc, QRegion(7, 0, 1, 1)));
    dc.FillSolidRect(0, 0, 8, 4, Colour('B'));
    EXPECT_EQ(qRgb(0, 0, 255), image.pixel(7, 0));
    EXPECT_EQ(qRgb(255, 0, 0), image.pixel(2, 0));
    // Images it cannot draw on are refused.
    QImage mono(4, 4, QImage::Format_Mono);
    EXPECT_EQ(nullptr, PlatformCreateImageDC(&mono, QRegion(0, 0, 4, 4)));
    dc.DeleteDC();
    EXPECT_EQ(qRgb(0, 0, 255), image.pixel(7, 0));   // the image is not the DC's to free
}

TEST(ImageDC, ImagesShareTheBitmapsPixels)
{
    HBITMAP bmp = CreateCompatibleBitmap(nullptr, 3, 2);
    QImage view = PlatformBitmapImage(bmp);
    ASSERT_EQ(QSize(3, 2), view.size());
    EXPECT_EQ(qRgb(0, 0, 0), view.pixel(0, 0));   // compatible bitmaps start black
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    SetPixel(dc, 2, 1, Colour('C'));
    EXPECT_EQ(qRgb(0, 255, 255), view.pixel(2, 1));
    const std::string path = PlatformScreenshotPath("platform", "shared.png");
    ASSERT_TRUE(PlatformSaveDCPng(dc, path.c_str()));
    QImage back(QString::fromStdString(path));
    EXPECT_EQ(qRgb(0, 255, 255), back.pixel(2, 1));
    HBITMAP copy = PlatformCreateBitmapFromImage(back);
    BITMAP bm{};
    GetObject(copy, sizeof bm, &bm);
    EXPECT_EQ(3, bm.bmWidth);
    EXPECT_EQ(32, bm.bmBitsPixel);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    DeleteObject(copy);
}

TEST(GdiObjects, SelectionAnswersThePreviousObjectAndHandlesAreChecked)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap a, b;
    a.CreateCompatibleBitmap(&dc, 2, 2);
    b.CreateBitmap(2, 2, 1, 1, nullptr);
    CBitmap* first = dc.SelectObject(&a);
    ASSERT_NE(nullptr, first);   // the stock 1 x 1 monochrome bitmap
    BITMAP bm{};
    first->GetBitmap(&bm);
    EXPECT_EQ(1, bm.bmWidth);
    EXPECT_EQ(1, bm.bmBitsPixel);
    EXPECT_EQ(&a, dc.SelectObject(&b));
    EXPECT_EQ(&b, dc.SelectObject(first));
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    CPen* stockPen = dc.SelectObject(&pen);
    LOGPEN lp{};
    stockPen->GetLogPen(&lp);
    EXPECT_EQ(RGB(0, 0, 0), lp.lopnColor);   // BLACK_PEN
    EXPECT_EQ(&pen, dc.SelectObject(stockPen));
    EXPECT_EQ(CBitmap::FromHandle(a), &a);

    // A deleted handle is dead for good; a selected bitmap stays drawable.
    dc.SelectObject(&a);
    HBITMAP h = a;
    EXPECT_TRUE(a.DeleteObject());
    EXPECT_EQ(0u, GetObjectType(h));
    EXPECT_FALSE(DeleteObject(h));
    EXPECT_EQ(0, GetObject(h, sizeof bm, &bm));
    dc.FillSolidRect(0, 0, 2, 2, Colour('M'));
    EXPECT_EQ(Colour('M'), dc.GetPixel(1, 1));
    EXPECT_EQ(nullptr, SelectObject(dc, h));
    int junk = 0;
    EXPECT_EQ(nullptr, SelectObject(reinterpret_cast<HDC>(&junk), GetStockObject(BLACK_PEN)));
    EXPECT_FALSE(BitBlt(reinterpret_cast<HDC>(&junk), 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(CLR_INVALID, GetPixel(reinterpret_cast<HDC>(&junk), 0, 0));
    EXPECT_EQ(nullptr, CDC::FromHandle(reinterpret_cast<HDC>(&junk)));

    // Size rules of bitmaps.
    HBITMAP zero = CreateCompatibleBitmap(dc, 0, 5);
    GetObject(zero, sizeof bm, &bm);
    EXPECT_EQ(1, bm.bmWidth);
    EXPECT_EQ(1, bm.bmBitsPixel);
    DeleteObject(zero);
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(dc, -1, 5));
    EXPECT_EQ(nullptr, CreateBitmap(4, 4, 1, 8, nullptr));
}

TEST(GdiObjects, ManyThreadsMakeDrawAndDeleteAtOnce)
{
    // Each thread uses its own DCs and bitmaps (as GDI asks) over the one
    // handle table; a stock object is shared by all.
    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            const COLORREF mine = RGB(t * 40, 255 - t * 40, t);
            for (int i = 0; i < kRounds; ++i) {
                HDC dc = CreateCompatibleDC(nullptr);
                HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
                HBRUSH br = CreateSolidBrush(mine);
                HGDIOBJ old = SelectObject(dc, bmp);
                SelectObject(dc, GetStockObject(BLACK_PEN));
                const RECT rc{0, 0, 4, 4};
                FillRect(dc, &rc, br);
                if (GetPixel(dc, 3, 3) != mine || !CDC::FromHandle(dc))
                    ++wrong;
                SelectObject(dc, old);
                DeleteObject(br);
                DeleteObject(bmp);
                DeleteDC(dc);
                if (GetObjectType(dc) != 0)
                    ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
