// The program's four frame painters over the real skin images.
#include "panes/LFrameDraw.h"
#include "panes/LGraphPort.h"
#include "panes/LImageData.h"
#include "panes_test_util.h"

using namespace panes_test;

// Fills an off-screen port with a marker colour, lets the painters draw over it, and then counts a
// pixel that still has the marker as one nobody painted. The painters are prepared first, and the
// image checks after the drawing confirm that each one holds a prepared picture.
TEST(SkinFrames, TheProgramsPaintersDrawTheirPreparedSkinImages)
{
    LFrameDraw9p* const painters[] = {&g_frameMainBack, &g_frameMainPanel, &g_frameDlgBack, &g_frameDlgList};
    // As the application does at start-up.
    for (LFrameDraw9p* painter : painters)
        painter->SetPrepare();

    const COLORREF marker = RGB(255, 0, 255);
    LGraphPortOffScr port(nullptr, SIZE{480, 340});
    Fill(port, marker);
    g_frameMainBack.DrawFill(&port, CRect(0, 0, 300, 340));
    g_frameMainPanel.DrawFrame(&port, CRect(8, 8, 200, 332));
    g_frameDlgBack.DrawFill(&port, CRect(300, 0, 480, 340));
    g_frameDlgList.DrawFill(&port, CRect(308, 8, 472, 332));
    SaveScreenshot(port, "skin_frames.png");

    for (LFrameDraw9p* painter : painters) {
        ASSERT_NE(painter->GetImageRef(), nullptr) << painter->GetImageId();
        // The cast gives null for an image of another class, so the assertion below must come
        // before IsPrepared.
        auto* image = dynamic_cast<LImageDataGDIP*>(painter->GetImageRef()->GetImage());
        ASSERT_NE(image, nullptr) << painter->GetImageId();
        EXPECT_TRUE(image->IsPrepared()) << painter->GetImageId();
        EXPECT_GE(image->GetWidth(), 3) << painter->GetImageId();
        EXPECT_GE(image->GetHeight(), 3) << painter->GetImageId();
    }
    // The filled backgrounds cover their rectangles; the panel frame leaves its inside.
    for (const CPoint p : {CPoint(0, 0), CPoint(150, 4), CPoint(299, 339), CPoint(304, 170), CPoint(479, 0),
                           CPoint(390, 170), CPoint(250, 170)})
        EXPECT_NE(PixelAt(port, p.x, p.y), marker) << p.x << "," << p.y;
}
