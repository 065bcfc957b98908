#include "tools/skin/SkinTable.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

QString Committed(const skin::SkinImage& s)
{
    return QDir(QStringLiteral(OSTREL_RESOURCES_DIR)).filePath(QString::fromStdString(skin::RelativePath(s)));
}

// Decoded as the file holds it; pixels are compared through QImage::pixel, which reads
// every format as unpremultiplied ARGB.
QImage Decode(const QString& path) { return QImage(path); }

std::string Label(const skin::SkinImage& s) { return skin::RelativePath(s) + " (" + s.name + ")"; }

int RunGenerator(std::vector<std::string> args)
{
    args.insert(args.begin(), OSTREL_SKIN_GENERATOR);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, OSTREL_SKIN_GENERATOR, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pixels that differ between two decoded images of one size, and the first of them.
struct PixelDiff {
    int count = 0;
    int x = -1, y = -1;
};
PixelDiff Compare(const QImage& a, const QImage& b)
{
    PixelDiff d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (d.count++ == 0) {
                    d.x = x;
                    d.y = y;
                }
            }
        }
    }
    return d;
}

}  // namespace

// The committed files are exactly what the generator draws: a change to the art that
// was not regenerated, or a generator that stopped being deterministic, fails here.
TEST(SkinGenerator, ReproducesEveryCommittedImagePixelForPixel)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ASSERT_EQ(RunGenerator({out.path().toStdString()}), 0);
    for (const skin::SkinImage& s : skin::kImages) {
        SCOPED_TRACE(Label(s));
        const QImage fresh = Decode(QDir(out.path()).filePath(QString::fromStdString(skin::RelativePath(s))));
        const QImage committed = Decode(Committed(s));
        ASSERT_FALSE(fresh.isNull());
        ASSERT_FALSE(committed.isNull()) << "not committed; run: cmake --build <build> --target skin";
        ASSERT_EQ(fresh.size(), committed.size());
        const PixelDiff d = Compare(fresh, committed);
        EXPECT_EQ(d.count, 0) << "first difference at (" << d.x << ", " << d.y
                              << "); regenerate with: cmake --build <build> --target skin";
    }
}
