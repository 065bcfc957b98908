// Draw scripts and frame painters, and the frame panes that combine them.
#include <string>
#include <vector>

#include "panes/LDataStreamPane.h"
#include "panes/LDrawScript.h"
#include "panes/LFrameDraw.h"
#include "panes/LGraphPort.h"
#include "panes/LTextFont.h"
#include "panes_test_util.h"

using namespace panes_test;

namespace {

// Measures every text as 41 pixels and records where it was asked to draw.
class SpyFont : public LTextFont {
public:
    int GetHeight() const override { return 10; }
    int GetTextWidth(LPCSTR) const override { return 41; }
    void DrawText(LGraphPort* port, LPCSTR text) override
    {
        at.push_back(CPoint(port->GetPenX(), port->GetPenY()));
        texts.push_back(text);
    }
    std::vector<CPoint> at;
    std::vector<std::string> texts;
};

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

}  // namespace

TEST(DrawScript, TextIsPlacedLeftCentredOrRightOfItsPoint)
{
    SpyFont font;
    LGraphPortOffScr port(nullptr, SIZE{10, 10});
    LDrawScriptBuilder script;
    // The font goes first because the text operations measure with the port's current font. Right
    // alignment then takes the whole width off, 100 - 41 = 59, while y passes through unchanged.
    script.Font(&font).TextLeft(100, 7, "left").TextCenter(100, 8, "centre").TextRight(100, 9, "right").End();
    LTextFont* before = port.GetFont();
    LDrawScript::DrawScriptAt(&port, script, nullptr);
    ASSERT_EQ(font.at.size(), 3u);
    EXPECT_EQ(font.at[0], CPoint(100, 7));
    EXPECT_EQ(font.at[1], CPoint(80, 8));   // 100 - 41 / 2, halved toward zero
    EXPECT_EQ(font.at[2], CPoint(59, 9));
    EXPECT_EQ(font.texts[1], "centre");
    EXPECT_EQ(port.GetFont(), before);   // the script's font change is undone
}

TEST(DrawScript, ShapesFillFrameAndLineWithoutTheEndPoint)
{
    LGraphPortOffScr port(nullptr, SIZE{20, 20});
    Fill(port, kWhite);
    LDrawScriptBuilder script;
    // Rectangles cover left and top but not right and bottom, so this one fills pixels 2 to 7 both
    // ways. The last argument of HLine and VLine is an end coordinate rather than a length: x runs
    // 2 to 7 in row 10, and y runs 10 to 14 in column 12.
    script.FillRect(CRect(2, 2, 8, 8), kRed)
        .FrameRect(CRect(10, 2, 16, 8), kBlue)
        .HLine(2, 10, 8, kGreen)
        .VLine(12, 10, 15, kGreen)
        .End();
    LDrawScript::DrawScriptAt(&port, script, nullptr);
    EXPECT_EQ(PixelAt(port, 2, 2), kRed);
    EXPECT_EQ(PixelAt(port, 7, 7), kRed);
    EXPECT_EQ(PixelAt(port, 8, 8), kWhite);
    EXPECT_EQ(PixelAt(port, 10, 2), kBlue);
    EXPECT_EQ(PixelAt(port, 15, 7), kBlue);
    EXPECT_EQ(PixelAt(port, 12, 4), kWhite);   // only the outline
    EXPECT_EQ(PixelAt(port, 16, 8), kWhite);
    EXPECT_EQ(PixelAt(port, 2, 10), kGreen);
    EXPECT_EQ(PixelAt(port, 7, 10), kGreen);
    EXPECT_EQ(PixelAt(port, 8, 10), kWhite);
    EXPECT_EQ(PixelAt(port, 12, 14), kGreen);
    EXPECT_EQ(PixelAt(port, 12, 15), kWhite);
}

TEST(DrawScript, OriginsAndFontsAreRestoredButColoursStay)
{
    LGraphPortOffScr port(nullptr, SIZE{20, 20});
    Fill(port, kWhite);
    SpyFont font;
    LDrawScriptBuilder dot;
    dot.FillRect(CRect(0, 0, 1, 1), kRed).Font(&font).End();
    LDrawScriptBuilder script;
    script.CallAt(5, 5, dot)
        .Call(dot)          // at the script's own origin again
        .Origin(3, 12)      // the origin itself, not added to the current one
        .FillRect(CRect(0, 0, 1, 1), kBlue)
        .Colors(RGB(1, 2, 3), CLR_NONE)
        .End();
    // A non-zero starting origin shows whether the script adds to the port's origin or overwrites
    // it; with the offset (1, 0) the script's own origin becomes device point (2, 1).
    port.GetDC()->SetViewportOrg(1, 1);
    const CPoint offset(1, 0);
    LTextFont* before = port.GetFont();
    LDrawScript::DrawScriptAt(&port, script, &offset);
    EXPECT_EQ(PixelAt(port, 7 - 1, 6 - 1), kRed);   // (1,1) + (1,0) + (5,5), read back at origin (1,1)
    // Still at (2, 1), so the (5, 5) shift of the earlier CallAt ended with that call.
    EXPECT_EQ(PixelAt(port, 2 - 1, 1 - 1), kRed);
    // Origin replaced everything before it: the dot is at device (3, 12), where adding to the
    // script's origin would have put it at (5, 13).
    EXPECT_EQ(PixelAt(port, 3 - 1, 12 - 1), kBlue);
    EXPECT_EQ(port.GetDC()->GetViewportOrg(), CPoint(1, 1));
    EXPECT_EQ(port.GetFont(), before);
    EXPECT_EQ(port.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(port.GetBkColor(), CLR_NONE);
}

TEST(DrawScript, AnUnknownOpcodeEndsTheScript)
{
    LGraphPortOffScr port(nullptr, SIZE{10, 10});
    Fill(port, kWhite);
    LDrawScriptBuilder script;
    script.FillRect(CRect(0, 0, 2, 2), kRed);
    // Puts a bare byte where the next opcode is read. The second rectangle after it is what would
    // show if the interpreter skipped the byte and went on.
    script.Byte(0x13);
    script.FillRect(CRect(4, 4, 6, 6), kRed).End();
    LDrawScript::DrawScriptAt(&port, script, nullptr);
    EXPECT_EQ(PixelAt(port, 1, 1), kRed);
    EXPECT_EQ(PixelAt(port, 5, 5), kWhite);
    LDrawScript::DrawScriptAt(&port, nullptr, nullptr);   // nothing for no script
}

TEST(DrawScript, BitmapsAreDrawnWholeOrInPartsAndMissingOnesNotAtAll)
{
    const std::uint32_t colours[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    Pixels pixels(2, std::vector<std::uint32_t>(colours, colours + 4));
    pixels[1] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
    PlatformRegisterResource("BITMAP", 4301, MakeBmp(pixels));
    LGraphPortOffScr port(nullptr, SIZE{20, 10});
    Fill(port, kWhite);
    LDrawScriptBuilder script;
    // The part operation takes the target point, the id, the source point, then width and height.
    // The second part starts at source (2, 1) with width 1, so of the two rows only row 1 is left
    // and a single red pixel lands at (10, 5).
    script.Bitmap(1, 1, 4301)
        .BitmapPart(10, 1, 4301, 0, 0, 0, 1)   // w 0: the whole width
        .BitmapPart(10, 5, 4301, 2, 1, 1, 0)   // h 0: the whole height from row 1
        .Bitmap(15, 1, 4399)                   // no such resource
        .End();
    LDrawScript::DrawScriptAt(&port, script, nullptr);
    for (int x = 0; x < 4; ++x) {
        // Image colours are written 0xRRGGBB while a COLORREF keeps red in the low byte, so
        // expected values go through Ref before comparing.
        EXPECT_EQ(PixelAt(port, 1 + x, 1), Ref(colours[x]));
        EXPECT_EQ(PixelAt(port, 1 + x, 2), Ref(0xFF0000));
        EXPECT_EQ(PixelAt(port, 10 + x, 1), Ref(colours[x]));
    }
    EXPECT_EQ(PixelAt(port, 14, 1), kWhite);
    EXPECT_EQ(PixelAt(port, 10, 2), kWhite);   // one row only
    EXPECT_EQ(PixelAt(port, 10, 5), Ref(0xFF0000));
    EXPECT_EQ(PixelAt(port, 11, 5), kWhite);
    EXPECT_EQ(PixelAt(port, 15, 1), kWhite);
}

namespace {

constexpr std::uint32_t kFrameBlocks[3][3] = {
    {0x110000, 0x220000, 0x330000}, {0x440000, 0x550000, 0x660000}, {0x770000, 0x880000, 0x990000}};

// A 9 x 9 PNG of nine 3 x 3 blocks under id 4202.
void RegisterFrameImage()
{
    Pixels pixels(9, std::vector<std::uint32_t>(9));
    // Integer division by 3 maps pixels 0-2, 3-5 and 6-8 to blocks 0, 1 and 2. The top byte 0xFF
    // makes each pixel opaque, so painting gives the exact block colour without blending.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            pixels[y][x] = 0xFF000000u | kFrameBlocks[y / 3][x / 3];
    PlatformRegisterResource("PNG", 4202, MakePng(pixels));
}

}  // namespace

TEST(FramePane, KeepsItsFrameFreeOfChildren)
{
    LFrameDraw9p painter(4202, 2, 2, 2, 2);
    LPane root(CRect(0, 0, 400, 500));
    LPaneScriptBuilder script;
    // The two pointers are read in order as painter and draw script, the script being absent here.
    // The child list between Children and the first End belongs to the frame pane.
    script.Create(&LPaneFactoryOf<LPaneFrameDraw>, 0, 0, 289, 400)
        .OpPtr(&painter)
        .OpPtr(nullptr)
        .Children()
        .Create(&LPaneFactoryOf<SpyPane>, 0, 0, 10, 10)
        .End()
        .End();
    LDataStreamPane(script).Run(&root, nullptr);
    auto* frame = dynamic_cast<LPaneFrameDraw*>(root.GetFirstChild());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPainter(), &painter);
    // The insets come off each side: 289 - 2 = 287 and 400 - 2 = 398.
    EXPECT_EQ(frame->GetClientRect(), CRect(2, 2, 287, 398));
    LPane* child = frame->GetFirstChild();
    ASSERT_NE(child, nullptr);
    // The child asked for (0, 0) and is placed from the client origin, so the frame's width moves
    // it without changing its size.
    EXPECT_EQ(child->GetRectInParent(), CRect(2, 2, 12, 12));
    EXPECT_EQ(child->GetRect(), CRect(0, 0, 10, 10));

    // The program's painters and their frame widths.
    CRect insets;
    g_frameMainPanel.GetInsets(insets);
    EXPECT_EQ(insets, CRect(2, 2, 2, 2));
    g_frameMainBack.GetInsets(insets);
    EXPECT_EQ(insets, CRect(0, 0, 0, 0));
    EXPECT_EQ(g_frameMainBack.GetImageId(), 178);
    EXPECT_EQ(g_frameMainPanel.GetImageId(), 180);
    EXPECT_EQ(g_frameDlgBack.GetImageId(), 177);
    EXPECT_EQ(g_frameDlgList.GetImageId(), 179);
}

TEST(FramePane, PaintsItsFrameOrFillAndItsDrawScriptAtTheClientOrigin)
{
    RegisterFrameImage();
    LFrameDraw9p painter(4202, 2, 2, 2, 2);
    LDrawScriptBuilder dot;
    // The dot is at the script's (0, 0), which is the client origin: pane corner (5, 5) plus
    // insets (2, 2) gives port pixel (7, 7).
    dot.FillRect(CRect(0, 0, 1, 1), kBlue).End();
    const COLORREF back = RGB(250, 250, 250);
    for (bool fill : {false, true}) {
        LGraphPortOffScr port(nullptr, SIZE{30, 30});
        Fill(port, back);
        LPane root(CRect(0, 0, 30, 30));
        root.SetGraphPortTree(&port);
        LPaneFrameDraw* pane = fill ? new LPaneFrameFill(&root, CRect(5, 5, 20, 20), &painter, nullptr)
                                    : new LPaneFrameDraw(&root, CRect(5, 5, 20, 20), &painter, dot);
        pane->Redraw();
        const char* what = fill ? "fill" : "frame";
        EXPECT_EQ(PixelAt(port, 5, 5), Ref(kFrameBlocks[0][0])) << what;
        EXPECT_EQ(PixelAt(port, 19, 19), Ref(kFrameBlocks[2][2])) << what;
        EXPECT_EQ(PixelAt(port, 12, 5), Ref(kFrameBlocks[0][1])) << what;
        EXPECT_EQ(PixelAt(port, 12, 12), fill ? Ref(kFrameBlocks[1][1]) : back) << what;
        // The corner blocks are 3 pixels wide but the insets only 2, so (7, 7) lies under the top
        // left block. Blue there in the frame case shows that the script paints after the frame.
        EXPECT_EQ(PixelAt(port, 7, 7), fill ? Ref(kFrameBlocks[0][0]) : kBlue) << what;
        EXPECT_EQ(PixelAt(port, 20, 20), back) << what;
    }
    // Prepared once asked to: the bank image now draws from a device bitmap.
    painter.SetPrepare();
    auto* image = dynamic_cast<LImageDataGDIP*>(painter.GetImageRef()->GetImage());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsPrepared());
}
