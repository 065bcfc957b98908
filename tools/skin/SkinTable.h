// The skin: every image of the program with its size and frame layout, in one
// table that the generator draws from and the tests check the committed files
// against. No Qt here, so any test can include it.
#pragma once

#include <cstdint>
#include <string>

namespace skin {

// The kind of a row decides the folder and extension in RelativePath and the encoder in the
// generator, which writes Bitmap as BMP and the other two as PNG.
enum class Kind : std::uint8_t {
    Png,     // resources/png/<id>.png
    // The generator converts these to RGB888 before writing, so no alpha reaches the file.
    Bitmap,  // resources/bitmap/<id>.bmp (opaque device bitmap)
    // <px> is the row's width, which keeps several sizes of one id in separate files.
    Icon,    // resources/icon/<id>-<px>.png
};

// How the frames lie in the image.
enum class Layout : std::uint8_t {
    // FrameOf answers the whole image here, whatever index it is given.
    Single,        // one picture
    FramesV,       // `frames` equal frames stacked vertically
    // Index 0 is the unlit half and index 1 the lit one. The width must be even, since FrameOf
    // halves it in whole pixels and an odd column would belong to neither half.
    HalvesH,       // meter: unlit left half, lit right half
    HalvesV,       // meter: unlit top half, lit bottom half
    ColumnsH,      // `frames` equal columns side by side (digits)
    PressedRight,  // normal left half, pressed copy right half
    PressedBelow,  // normal top half, pressed copy bottom half
    // Parts are numbered row by row from the top left, so 0, 2, 6 and 8 are the corners and 4 is
    // the centre.
    Grid3x3,       // nine-part frame cut into a 3 x 3 grid
    // FrameOf and the sheet divide the width by 3 and not by `frames`, so the three parts are
    // equally wide in the source.
    Stretch3H,     // three-part horizontal stretch (left cap, middle, right cap)
};

// One row of kImages. The rows are positional initialisers, so the member order here is part of
// the table: swapping two int members would still compile and silently change the meaning of every
// row.
struct SkinImage {
    // Not a unique key: 128 has two rows, one for each icon size. Tell rows apart by address, as
    // the contact sheet does, or by the path from RelativePath.
    int id;
    Kind kind;
    // Width and height are those of the whole image, not of one frame: the dial is 36 x 3636,
    // which FrameOf cuts into 101 frames of 36 x 36.
    int width;
    int height;
    // Must be at least 1, because FrameOf divides by it for FramesV and ColumnsH and the sheet
    // divides by the frames per row derived from it. It must also divide the height or width
    // evenly, or the integer division leaves pixels at the end that belong to no frame.
    int frames;  // frame count of the layout (1 for Single, 2 for halves)
    // Must agree with `frames`, since neither is derived from the other: FrameOf ignores the count
    // for the half layouts, but the sheet still loops over it.
    Layout layout;
    bool opaque;          // the program prepares it (alpha is lost), so it must be opaque
    std::uint32_t panel;  // 0xRRGGBB of what it is drawn on, for review sheets
    // The sheet prints it under the id line and the test puts it in its failure label. File paths
    // come from the id, so rewording it moves no file.
    const char* name;
};

// Colours the program paints in code next to the images.
namespace colour {
// Table rows name these constants as their panel, so one edit changes the review ground of every
// row using it; this one lies behind 130, 178, 180 and both icons.
inline constexpr std::uint32_t kMainBack = 0x141619;    // image 178
inline constexpr std::uint32_t kSection = 0x33383B;     // strip sections, name box
inline constexpr std::uint32_t kSidePanel = 0x3A404A;   // side panel, bridge band
inline constexpr std::uint32_t kTransport = 0x24272C;   // middle of bitmap 130
inline constexpr std::uint32_t kLeftColumn = 0x262A2F;  // title, info and monitor panels
inline constexpr std::uint32_t kListRow = 0x2E3336;     // even list rows
inline constexpr std::uint32_t kDialog = 0x23262A;      // image 177
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kTimeHighlight = 0xB8DAFF;  // edited field, time bar
}  // namespace colour

// clang-format off
inline constexpr SkinImage kImages[] = {
    {130, Kind::Bitmap, 45, 43, 3, Layout::Stretch3H, true, colour::kMainBack, "transport bar background"},
    {131, Kind::Png, 204, 5, 1, Layout::Single, false, colour::kTransport, "marker-flag strip"},
    {132, Kind::Png, 100, 11, 1, Layout::Single, false, colour::kTransport, "marker counter"},
    {133, Kind::Png, 656, 107, 1, Layout::Single, true, colour::kSidePanel, "meter bridge"},
    {134, Kind::Png, 285, 72, 1, Layout::Single, true, colour::kLeftColumn, "monitor section"},
    {135, Kind::Png, 274, 251, 1, Layout::Single, true, colour::kLeftColumn, "project information body"},
    {136, Kind::Png, 285, 108, 1, Layout::Single, true, colour::kLeftColumn, "project title"},
    {137, Kind::Png, 119, 20, 1, Layout::Single, false, colour::kTransport, "play-time display"},
    {138, Kind::Png, 72, 246, 1, Layout::Single, true, colour::kSection, "track params background"},
    {139, Kind::Png, 72, 80, 1, Layout::Single, true, colour::kSection, "preamp box"},
    {140, Kind::Png, 50, 52, 2, Layout::FramesV, false, colour::kSidePanel, "set-all button"},
    {141, Kind::Png, 8, 10, 1, Layout::Single, false, colour::kListRow, "row marker"},
    {142, Kind::Png, 53, 136, 4, Layout::FramesV, false, colour::kSidePanel, "solo clear"},
    {143, Kind::Png, 72, 30, 2, Layout::FramesV, false, colour::kSection, "track patch button"},
    {144, Kind::Png, 60, 52, 2, Layout::FramesV, false, colour::kDialog, "marker SET"},
    {145, Kind::Png, 72, 52, 2, Layout::FramesV, false, colour::kDialog, "marker UPDATE"},
    {146, Kind::Png, 60, 72, 4, Layout::FramesV, false, colour::kSection, "monitor pan L C R"},
    {147, Kind::Png, 78, 168, 4, Layout::FramesV, false, colour::kTransport, "Online"},
    {148, Kind::Png, 53, 120, 4, Layout::FramesV, false, colour::kSidePanel, "preamp section switch"},
    {149, Kind::Png, 39, 104, 4, Layout::FramesV, false, colour::kLeftColumn, "project list button"},
    {150, Kind::Png, 60, 52, 2, Layout::FramesV, false, colour::kDialog, "NEW project"},
    {151, Kind::Png, 49, 104, 4, Layout::FramesV, false, colour::kLeftColumn, "project save button"},
    {152, Kind::Png, 34, 136, 4, Layout::FramesV, false, colour::kSection, "large switch (play)"},
    {153, Kind::Png, 34, 136, 4, Layout::FramesV, false, colour::kSection, "large switch (record)"},
    {154, Kind::Png, 34, 136, 4, Layout::FramesV, false, colour::kSection, "large switch (solo)"},
    {155, Kind::Png, 26, 104, 4, Layout::FramesV, false, colour::kSidePanel, "medium switch (clip clear)"},
    {156, Kind::Png, 26, 104, 4, Layout::FramesV, false, colour::kSection, "medium switch (phantom power)"},
    {157, Kind::Png, 26, 104, 4, Layout::FramesV, false, colour::kSection, "medium switch (pad)"},
    {158, Kind::Png, 34, 168, 4, Layout::FramesV, false, colour::kTransport, "A-B"},
    {159, Kind::Png, 33, 84, 2, Layout::FramesV, false, colour::kTransport, "CALL"},
    {160, Kind::Png, 45, 168, 4, Layout::FramesV, false, colour::kTransport, "lock"},
    {161, Kind::Png, 37, 84, 2, Layout::FramesV, false, colour::kTransport, "marker CLEAR"},
    {162, Kind::Png, 37, 84, 2, Layout::FramesV, false, colour::kTransport, "go to end"},
    {163, Kind::Png, 38, 84, 2, Layout::FramesV, false, colour::kTransport, "go to start"},
    {164, Kind::Png, 37, 84, 2, Layout::FramesV, false, colour::kTransport, "marker SET"},
    {165, Kind::Png, 33, 84, 2, Layout::FramesV, false, colour::kTransport, "next song"},
    {166, Kind::Png, 43, 168, 4, Layout::FramesV, false, colour::kTransport, "play"},
    {167, Kind::Png, 33, 84, 2, Layout::FramesV, false, colour::kTransport, "previous song"},
    {168, Kind::Png, 37, 168, 4, Layout::FramesV, false, colour::kTransport, "preview"},
    {169, Kind::Png, 43, 168, 4, Layout::FramesV, false, colour::kTransport, "record"},
    {170, Kind::Png, 76, 588, 14, Layout::FramesV, false, colour::kTransport, "play mode"},
    {171, Kind::Png, 38, 84, 2, Layout::FramesV, false, colour::kTransport, "stop"},
    {172, Kind::Png, 58, 88, 4, Layout::FramesV, false, colour::kSection, "virtual-track switch"},
    {173, Kind::Png, 39, 112, 4, Layout::FramesV, false, colour::kSidePanel, "meter zoom in"},
    {174, Kind::Png, 39, 112, 4, Layout::FramesV, false, colour::kSidePanel, "meter zoom out"},
    {175, Kind::Png, 36, 3636, 101, Layout::FramesV, false, colour::kLeftColumn, "dial"},
    {176, Kind::Png, 8, 10, 1, Layout::Single, true, colour::kSidePanel, "spacer under the meter bridge"},
    {177, Kind::Png, 12, 12, 9, Layout::Grid3x3, true, colour::kDialog, "dialog background (9-part)"},
    {178, Kind::Png, 12, 12, 9, Layout::Grid3x3, true, colour::kMainBack, "main background (9-part)"},
    {179, Kind::Png, 6, 6, 9, Layout::Grid3x3, true, colour::kDialog, "dialog list frame (9-part)"},
    {180, Kind::Png, 6, 6, 9, Layout::Grid3x3, true, colour::kMainBack, "panel frame (9-part)"},
    {181, Kind::Png, 26, 39, 3, Layout::FramesV, false, colour::kTransport, "sync source INT LTC MTC"},
    {182, Kind::Png, 48, 139, 1, Layout::Single, false, colour::kSection, "meter scale zoom 0"},
    {183, Kind::Png, 48, 257, 1, Layout::Single, false, colour::kSection, "meter scale zoom 1"},
    {184, Kind::Png, 48, 373, 1, Layout::Single, false, colour::kSection, "meter scale zoom 2"},
    {185, Kind::Png, 48, 491, 1, Layout::Single, false, colour::kSection, "meter scale zoom 3"},
    {186, Kind::Png, 48, 607, 1, Layout::Single, false, colour::kSection, "meter scale zoom 4"},
    {187, Kind::Png, 40, 52, 2, Layout::FramesV, false, colour::kSidePanel, "blank key (spare)"},
    {188, Kind::Png, 26, 104, 4, Layout::FramesV, false, colour::kSection, "blue switch (spare)"},
    {189, Kind::Png, 9, 14, 2, Layout::FramesV, false, colour::kSidePanel, "lamp (spare)"},
    {190, Kind::Png, 135, 24, 2, Layout::HalvesV, false, colour::kLeftColumn, "monitor meter left"},
    {191, Kind::Png, 135, 24, 2, Layout::HalvesV, false, colour::kLeftColumn, "monitor meter right"},
    {192, Kind::Png, 34, 136, 2, Layout::HalvesH, false, colour::kBlack, "strip meter zoom 0"},
    {193, Kind::Png, 16, 62, 2, Layout::HalvesH, false, colour::kBlack, "bridge meter"},
    {194, Kind::Png, 34, 254, 2, Layout::HalvesH, false, colour::kBlack, "strip meter zoom 1"},
    {195, Kind::Png, 34, 370, 2, Layout::HalvesH, false, colour::kBlack, "strip meter zoom 2"},
    {196, Kind::Png, 34, 488, 2, Layout::HalvesH, false, colour::kBlack, "strip meter zoom 3"},
    {197, Kind::Png, 34, 604, 2, Layout::HalvesH, false, colour::kBlack, "strip meter zoom 4"},
    {198, Kind::Png, 4, 8, 2, Layout::FramesV, false, colour::kBlack, "marker flag"},
    {199, Kind::Png, 9, 42, 6, Layout::FramesV, false, colour::kBlack, "bridge status lamps"},
    {200, Kind::Png, 72, 68, 4, Layout::FramesV, false, colour::kDialog, "marker-list header"},
    {201, Kind::Png, 72, 102, 6, Layout::FramesV, false, colour::kDialog, "project-list header"},
    {202, Kind::Png, 72, 119, 7, Layout::FramesV, false, colour::kLeftColumn, "song-list header"},
    {203, Kind::Png, 285, 18, 1, Layout::Single, true, colour::kLeftColumn, "project information header"},
    {204, Kind::Png, 11, 11, 1, Layout::Single, false, colour::kLeftColumn, "scroll-bar corner"},
    {205, Kind::Png, 52, 11, 2, Layout::PressedRight, true, colour::kLeftColumn, "horizontal scroll bar"},
    {206, Kind::Png, 11, 52, 2, Layout::PressedBelow, true, colour::kLeftColumn, "vertical scroll bar"},
    {207, Kind::Png, 120, 18, 10, Layout::ColumnsH, false, colour::kBlack, "lit digits"},
    {208, Kind::Png, 120, 18, 10, Layout::ColumnsH, false, colour::kTimeHighlight, "dark digits (edited field)"},
    {128, Kind::Icon, 32, 32, 1, Layout::Single, false, colour::kMainBack, "program icon 32"},
    {128, Kind::Icon, 16, 16, 1, Layout::Single, false, colour::kMainBack, "program icon 16"},
};
// clang-format on

// Path of the image below resources/.
inline std::string RelativePath(const SkinImage& s)
{
    // The generator writes to this path and the test finds both the fresh and the committed file
    // through it, so after a change here the committed files must move too.
    switch (s.kind) {
    case Kind::Png: return "png/" + std::to_string(s.id) + ".png";
    case Kind::Bitmap: return "bitmap/" + std::to_string(s.id) + ".bmp";
    // The two rows with id 128 give icon/128-32.png and icon/128-16.png; without the width the
    // second would overwrite the first.
    case Kind::Icon: return "icon/" + std::to_string(s.id) + "-" + std::to_string(s.width) + ".png";
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler can
    // warn when a new Kind has no case.
    return {};
}

// Source rectangle of frame i in image coordinates.
struct FrameRect {
    // Unscaled pixels of the source image, with x and y at the top left corner; the sheet applies
    // its zoom to the destination only.
    int x, y, w, h;
};
// Works from the row's numbers alone, without the pixels. i counts from 0 and is not checked: in
// FramesV an index of s.frames or more gives a rectangle below the image. Frames of one row all
// have the same size, which is why FrameArea can measure frame 0 only.
inline FrameRect FrameOf(const SkinImage& s, int i)
{
    switch (s.layout) {
    case Layout::FramesV: {
        // Image 142 is 53 x 136 with 4 frames, so h is 34 and frame 2 is {0, 68, 53, 34}.
        const int h = s.height / s.frames;
        return {0, i * h, s.width, h};
    }
    case Layout::HalvesH:
    // Scroll bar 205 is 52 x 11, so index 0 gives {0, 0, 26, 11} and the pressed copy {26, 0, 26,
    // 11}.
    case Layout::PressedRight: return {i * (s.width / 2), 0, s.width / 2, s.height};
    case Layout::HalvesV:
    // Meter 190 is 135 x 24, so its lit half, index 1, is {0, 12, 135, 12}.
    case Layout::PressedBelow: return {0, i * (s.height / 2), s.width, s.height / 2};
    case Layout::ColumnsH: {
        // Image 207 is 120 wide with 10 columns, so w is 12 and index 7 starts at x = 84.
        const int w = s.width / s.frames;
        return {i * w, 0, w, s.height};
    }
    case Layout::Grid3x3: {
        const int w = s.width / 3, h = s.height / 3;
        // Image 177 has parts of 4 x 4; i = 5 leaves remainder 2 and quotient 1, which gives {8,
        // 4, 4, 4}, the right edge.
        return {(i % 3) * w, (i / 3) * h, w, h};
    }
    case Layout::Stretch3H: {
        const int w = s.width / 3;
        // Image 130 is 45 x 43, so the right cap, i = 2, is {30, 0, 15, 43}.
        return {i * w, 0, w, s.height};
    }
    case Layout::Single: break;
    }
    return {0, 0, s.width, s.height};
}

}  // namespace skin
