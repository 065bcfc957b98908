// Font faces from their files through FreeType: metrics, advances and glyph
// coverage. Works without a GUI (fonts are made and measured during static
// initialisation); the faces the program names map to fixed files, never to
// whatever the system would substitute.
#include "platform/gdi_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace ostrel_platform::gdi {

namespace {

// One lock for every FreeType call: a library and its faces are not
// thread-safe, and text is drawn on the UI thread anyway.
std::mutex& FtMutex()
{
    // Allocated on first use and never freed, so it works during static initialisation in any
    // order and still exists while statics are destroyed.
    static std::mutex* m = new std::mutex;
    return *m;
}

FT_Library Library()   // with FtMutex held
{
    // Initialisation is tried once. A failure is remembered as null for the rest of the run, and
    // ResolveFace then builds faces without a FreeType face.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

// Bare file names, one for each style; FindFile adds the directory.
struct Family {
    const char* regular;
    const char* bold;
    const char* italic;
    const char* boldItalic;
};

// The order is the priority: the first directory with a readable copy wins.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/",
                                 "/usr/share/fonts/truetype/dejavu/"};

const Family kLiberationSans{"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                             "LiberationSans-BoldItalic.ttf"};
const Family kDejaVuCondensed{"DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf",
                              "DejaVuSansCondensed-Oblique.ttf", "DejaVuSansCondensed-BoldOblique.ttf"};

std::string Lower(const char* s)
{
    std::string out;
    // A null name gives an empty string. The unsigned char cast matters because tolower is
    // undefined for negative values, which bytes above 127 are where char is signed.
    for (; s && *s; ++s)
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*s))));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    while (!out.empty() && out.front() == ' ')
        out.erase(out.begin());
    return out;
}

struct Choice {
    const Family* family;
    bool bold;
    bool italic;
};

Choice Choose(const LOGFONT& lf)
{
    // One byte longer than the field and zeroed, so the name is terminated even when it fills
    // lfFaceName completely.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    std::string name = Lower(face);
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const std::string boldSuffix = " bold";
    // A weight can also come from the name: "Tahoma Bold" becomes "tahoma" with bold set, whatever
    // lfWeight says. The suffix must go before the family comparison below.
    if (name.size() > boldSuffix.size() && name.compare(name.size() - boldSuffix.size(), boldSuffix.size(), boldSuffix) == 0) {
        bold = true;
        name.erase(name.size() - boldSuffix.size());
    }
    // Any name other than tahoma, the empty one included, gets Liberation Sans.
    const Family* family = &kLiberationSans;
    if (name == "tahoma")
        family = &kDejaVuCondensed;
    return Choice{family, bold, lf.lfItalic != 0};
}

std::string FindFile(const char* file)
{
    for (const char* dir : kFontDirs) {
        std::string path = std::string(dir) + file;
        if (::access(path.c_str(), R_OK) == 0)
            return path;
    }
    return {};
}

std::string FileFor(const LOGFONT& lf)
{
    const Choice c = Choose(lf);
    const char* file = c.bold ? (c.italic ? c.family->boldItalic : c.family->bold)
                              : (c.italic ? c.family->italic : c.family->regular);
    std::string path = FindFile(file);
    // The second try drops the italic but keeps the weight. If that fails too the path is empty,
    // and ResolveFace makes a face with estimated metrics and no glyph images.
    if (path.empty())   // the upright face still beats nothing
        path = FindFile(c.bold ? c.family->bold : c.family->regular);
    return path;
}

}  // namespace

// One font file at one pixel size. The constructor fixes the em and the metrics, which don't
// change afterwards and can be read without the lock; glyphs are rendered on first request and
// kept. With a null FT_Face it still answers, from the default numbers and with empty glyphs.
class FontFace {
public:
    FontFace(std::string path, FT_Face face, int cellOrEm, bool cellHeight) : path_(std::move(path)), face_(face)
    {
        // Windows' cell is the OS/2 win ascent plus win descent.
        double upem = 2048, winAsc = 1854, winDesc = 434, lineGap = 67, hheaAsc = 1854, hheaDesc = 434;
        // Zero stands for unknown; half an em and a whole em take their place below.
        double avg = 0, maxAdv = 0;
        if (face_) {
            upem = face_->units_per_EM ? face_->units_per_EM : 2048;
            hheaAsc = face_->ascender;
            // FreeType gives the descender as a negative number below the baseline, while the sums
            // here want a positive depth.
            hheaDesc = -face_->descender;
            lineGap = std::max(0, face_->height - face_->ascender + face_->descender);
            winAsc = hheaAsc;
            winDesc = hheaDesc;
            // Version 0xFFFF is FreeType's mark for a font without an OS/2 table; the ascender and
            // descender set above then stay in use.
            if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
                winAsc = os2->usWinAscent;
                winDesc = os2->usWinDescent;
                avg = os2->xAvgCharWidth;
            }
            maxAdv = face_->max_advance_width;
        }
        // A cell height is converted to an em, other sizes are the em already. With the default
        // numbers a cell of 16 gives 16 * 2048 / 2288 = 14.3, so em 14; the ascent is then
        // ceil(12.67) = 13, the height ceil(15.64) = 16 and the descent 3.
        if (cellHeight)
            em_ = std::max(1, static_cast<int>(std::lround(cellOrEm * upem / (winAsc + winDesc))));
        else
            em_ = std::max(1, cellOrEm);
        const double scale = em_ / upem;
        // The small subtraction keeps a product that should be whole, but lands a hair above it,
        // from being rounded up a pixel.
        m_.ascent = static_cast<int>(std::ceil(winAsc * scale - 1e-6));
        m_.height = static_cast<int>(std::ceil((winAsc + winDesc) * scale - 1e-6));
        // Taken as a difference, not rounded by itself, so ascent plus descent is exactly the
        // height.
        m_.descent = m_.height - m_.ascent;
        m_.internalLeading = m_.height - em_;
        // The line gap counts only as far as the win cell hasn't used it up: each unit by which
        // the cell exceeds ascender plus descender is taken off, and the result stops at 0.
        const double ext = lineGap - ((winAsc + winDesc) - (hheaAsc + hheaDesc));
        m_.externalLeading = std::max(0, static_cast<int>(std::lround(ext * scale)));
        m_.aveCharWidth = std::max(1, static_cast<int>(std::lround((avg ? avg : upem / 2) * scale)));
        m_.maxCharWidth = std::max(1, static_cast<int>(std::lround((maxAdv ? maxAdv : upem) * scale)));
        // The size is state of the FT_Face itself, so a face can't be shared between sizes; width
        // 0 means the same as the height.
        if (face_)
            FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em_));
    }

    const FontMetrics& Metrics() const { return m_; }
    int Em() const { return em_; }
    const std::string& Path() const { return path_; }

    struct Glyph {
        bool loaded = false;
        int advance = 0;
        int left = 0;   // from the pen to the first column
        int top = 0;    // from the baseline up to the first row
        int width = 0;
        int rows = 0;
        std::vector<std::uint8_t> coverage;
    };

    const Glyph& Get(unsigned char c)   // with FtMutex held
    {
        // The reference points into this object's own array and stays valid as long as the face
        // does.
        Glyph& g = glyphs_[c];
        if (g.loaded)
            return g;
        // Set before loading, so a glyph that fails is not tried again; it stays as far as it got.
        g.loaded = true;
        if (!face_) {
            // Half the em rounded up, so em 13 advances 7 pixels.
            g.advance = (em_ + 1) / 2;
            return g;
        }
        // Latin-1 bytes are the first 256 code points.
        if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
            return g;
        FT_GlyphSlot slot = face_->glyph;
        // The advance is in 1/64 pixel and is rounded to the nearest: 480 (7.5 pixels) gives 512
        // >> 6 = 8. It is stored before rendering, so a space, which has no bitmap, still moves
        // the pen.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0)
            return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y) {
            // FreeType's rows are pitch bytes apart, which may be more than the width; the copy is
            // packed, so DrawGlyphs can step by width alone.
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            std::memcpy(g.coverage.data() + static_cast<std::size_t>(y) * g.width, src, static_cast<std::size_t>(g.width));
        }
        return g;
    }

private:
    std::string path_;
    FT_Face face_;
    int em_ = 12;
    FontMetrics m_;
    std::array<Glyph, 256> glyphs_;
};

namespace {

int RequestedSize(const LOGFONT& lf, bool* cell)
{
    *cell = lf.lfHeight > 0;
    // A negative height asks for the em, a positive one for the whole cell, so -16 gives larger
    // letters than 16.
    if (lf.lfHeight < 0)
        return -lf.lfHeight;
    if (lf.lfHeight > 0)
        return lf.lfHeight;
    *cell = false;
    return 12;   // lfHeight 0: a default size
}

}  // namespace

std::shared_ptr<FontFace> ResolveFace(const LOGFONT& lf)
{
    // Only looks at the file system, so it runs before the FreeType lock is taken.
    const std::string path = FileFor(lf);
    bool cell = false;
    const int size = RequestedSize(lf, &cell);
    std::lock_guard<std::mutex> lock(FtMutex());
    // Faces are few (a handful of files at a handful of sizes) and kept for the run.
    static auto* cache = new std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>>;
    // Names that lead to the same file share a face. The cell or em mark is needed because the
    // same number gives different ems: 16 as a cell is em 14 with the default metrics, as an em it
    // is 16.
    const auto key = std::make_pair(path + (cell ? "#cell" : "#em"), size);
    if (auto it = cache->find(key); it != cache->end())
        return it->second;
    FT_Face face = nullptr;
    if (!path.empty() && Library()) {
        if (FT_New_Face(Library(), path.c_str(), 0, &face) != 0)
            face = nullptr;
    }
    // A face that could not be opened is cached like any other, so the file is not tried again for
    // this key.
    auto ff = std::make_shared<FontFace>(path, face, size, cell);
    cache->emplace(key, ff);
    return ff;
}

FontMetrics GetMetrics(const FontFace* face, const LOGFONT&)
{
    return face ? face->Metrics() : FontMetrics{};
}

int CharAdvance(FontFace* face, const LOGFONT&, unsigned char c)
{
    if (!face)
        return 0;
    // Get may load and render the glyph, so even a width query needs the lock.
    std::lock_guard<std::mutex> lock(FtMutex());
    return face->Get(c).advance;
}

void DrawGlyphs(FontFace* face, const LOGFONT& lf, const Surface& s, const Region& clip, int x, int y,
                const unsigned char* text, int count, COLORREF color)
{
    if (!face || !s.Valid() || count <= 0)
        return;
    const std::uint32_t cr = GetRValue(color), cg = GetGValue(color), cb = GetBValue(color);
    const bool monoInk = MonoBit(color);
    // y is the top of the text cell; glyphs are placed from the baseline below it.
    const int baseline = y + face->Metrics().ascent;
    std::lock_guard<std::mutex> lock(FtMutex());
    int pen = x;
    for (int i = 0; i < count; ++i) {
        const FontFace::Glyph& g = face->Get(text[i]);
        const RECT box{pen + g.left, baseline - g.top, pen + g.left + g.width, baseline - g.top + g.rows};
        // Each glyph is cut to each clip rectangle, and an empty intersection runs no loop.
        // Nothing here checks the surface's size, so the clip must lie inside it. Its rectangles
        // must not overlap either, or edge pixels would be blended twice.
        for (const RECT& c : clip.Rects()) {
            const RECT r{std::max(box.left, c.left), std::max(box.top, c.top), std::min(box.right, c.right),
                         std::min(box.bottom, c.bottom)};
            for (int yy = r.top; yy < r.bottom; ++yy) {
                // Shifted by box.left so that surface columns index it directly: with box.left 20,
                // xx 20 reads column 0 of the glyph.
                const std::uint8_t* cov =
                    g.coverage.data() + static_cast<std::size_t>(yy - box.top) * g.width - box.left;
                for (int xx = r.left; xx < r.right; ++xx) {
                    const std::uint32_t a = cov[xx];
                    if (a == 0)
                        continue;
                    if (s.Mono()) {
                        // One bit can't hold a blend, so pixels at least half covered take the ink
                        // and the others keep what was there.
                        if (a >= 128)
                            s.SetBit(xx, yy, monoInk);
                        continue;
                    }
                    std::uint32_t& p = s.Row32(yy)[xx];
                    const std::uint32_t na = 255 - a;
                    // Weighted mean of ink and background, with 127 added to round to the nearest:
                    // ink 255 over 0 at coverage 128 gives (32640 + 127) / 255 = 128. Full
                    // coverage gives exactly the ink.
                    const std::uint32_t r8 = (cr * a + ((p >> 16) & 0xFF) * na + 127) / 255;
                    const std::uint32_t g8 = (cg * a + ((p >> 8) & 0xFF) * na + 127) / 255;
                    const std::uint32_t b8 = (cb * a + (p & 0xFF) * na + 127) / 255;
                    p = 0xFF000000u | (r8 << 16) | (g8 << 8) | b8;
                }
            }
        }
        pen += g.advance;
    }
    (void)lf;
}

const char* FontFilePath(const LOGFONT& lf)
{
    // Guards only this map, and FreeType is not touched, so FtMutex isn't needed. Map entries
    // don't move and are never erased, so the returned pointer stays valid for the run. It is an
    // empty string when no file was found.
    static std::mutex m;
    static auto* paths = new std::map<std::string, std::string>;
    const std::string path = FileFor(lf);
    std::lock_guard<std::mutex> lock(m);
    auto it = paths->emplace(path, path).first;
    return it->second.c_str();
}

int FontPixelSize(const LOGFONT& lf)
{
    // Goes through the cache, so the answer is the em the text is really drawn with, even when
    // lfHeight asked for a cell.
    auto face = ResolveFace(lf);
    return face ? face->Em() : 12;
}

}  // namespace ostrel_platform::gdi
