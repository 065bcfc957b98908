// skin_generator OUTDIR: draws every image of the skin table, always offscreen, and
// writes them below OUTDIR (png/<id>.png, bitmap/130.bmp, icon/128-<px>.png); the
// output is the same on every machine. For reviewing changes to the art before they
// are written: --sheet FILE draws the review sheet, --mock FILE a stand-in main window.
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinMock.h"
#include "tools/skin/SkinPaint.h"
#include "tools/skin/SkinSheet.h"
#include "tools/skin/SkinTable.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");  // a drawing tool: never a display
    qputenv("FONTCONFIG_FILE", OSTREL_SKIN_FONTS_CONF);
    QGuiApplication app(argc, argv);
    const bool sheet = argc == 3 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--sheet");
    const bool mock = argc == 3 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--mock");
    if (argc != 2 && !sheet && !mock) {
        std::fprintf(stderr, "usage: skin_generator OUTDIR | --sheet FILE.png | --mock FILE.png\n");
        return 2;
    }
    if (!skin::LoadPinnedFonts()) {
        std::fprintf(stderr, "skin_generator: the pinned fonts are missing (fonts-liberation2, fonts-dejavu-extra)\n");
        return 1;
    }
    if (mock) {
        return skin::MainWindowMock(skin::DrawImage).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (sheet) {
        return skin::ContactSheet(skin::DrawImage).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (const skin::SkinImage& entry : skin::kImages) {
        const QString path = out.filePath(QString::fromStdString(skin::RelativePath(entry)));
        QDir().mkpath(QFileInfo(path).path());
        const QImage img = skin::DrawImage(entry);
        QImageWriter writer(path, entry.kind == skin::Kind::Bitmap ? "bmp" : "png");
        // Fixed encoder settings, so the files (not only their pixels) do not change between runs.
        if (entry.kind != skin::Kind::Bitmap) writer.setCompression(100);  // Qt 6: a ratio, 100 = smallest
        const QImage toWrite = entry.kind == skin::Kind::Bitmap ? img.convertToFormat(QImage::Format_RGB888) : img;
        if (!writer.write(toWrite)) {
            std::fprintf(
                stderr, "skin_generator: cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
