// GUI start-up on Qt's offscreen platform with one pinned screen.
#include "platform/gui.h"

#include "platform/gdi_qt.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <string>

namespace {

QApplication* g_app = nullptr;
bool g_ownApp = false;

// The offscreen plugin reads its screens from a JSON file named in the
// platform argument; it is read while the application object is made.
std::string WriteScreenConfig(const QString& dir)
{
    const QString path = dir + QStringLiteral("/offscreen-screen.json");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const QByteArray json = QStringLiteral(
        "{ \"synchronousWindowSystemEvents\": false,"
        "  \"windowFrameMargins\": false,"
        "  \"screens\": [ { \"name\": \"Ostrel\", \"x\": 0, \"y\": 0,"
        "                  \"width\": %1, \"height\": %2, \"logicalDpi\": %3 } ] }\n")
                                .arg(PLATFORM_SCREEN_WIDTH)
                                .arg(PLATFORM_SCREEN_HEIGHT)
                                .arg(PLATFORM_SCREEN_DPI)
                                .toUtf8();
    if (f.write(json) != json.size())
        return {};
    f.close();
    return path.toStdString();
}

}  // namespace

void PlatformStartGui(int& argc, char** argv)
{
    if (g_app || QCoreApplication::instance())
        return;
    // The file only has to exist while the application object is made.
    QTemporaryDir dir;
    const std::string config = dir.isValid() ? WriteScreenConfig(dir.path()) : std::string();
    const std::string platform = config.empty() ? std::string("offscreen") : "offscreen:configfile=" + config;
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    // Pixels are pixels: no scaling from the environment.
    ::unsetenv("QT_SCALE_FACTOR");
    ::unsetenv("QT_SCREEN_SCALE_FACTORS");
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    // The event loop the program runs on (see program_main.cpp).
    ::setenv("QT_NO_GLIB", "1", 1);
    // Qt wants a private runtime folder; headless runs often have none.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = "/tmp/ostrel-runtime-" + std::to_string(::getuid());
        if (::mkdir(runtime.c_str(), 0700) == 0 || errno == EEXIST) {
            struct stat st {};
            if (::lstat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
                (st.st_mode & 0077) == 0)
                ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
    }
    g_app = new QApplication(argc, argv);
    g_ownApp = true;
}

void PlatformStopGui()
{
    PlatformReleaseGdiQtObjects();
    if (g_ownApp) {
        delete g_app;
        g_app = nullptr;
        g_ownApp = false;
    }
}

bool PlatformGuiRunning() { return QCoreApplication::instance() != nullptr; }

void PlatformProcessEvents()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!app->eventDispatcher() || !app->eventDispatcher()->processEvents(QEventLoop::AllEvents))
            break;
    }
}

namespace {

bool SaveImage(const QImage& image, const char* path)
{
    if (image.isNull() || !path)
        return false;
    const QFileInfo info(QString::fromLocal8Bit(path));
    QDir().mkpath(info.absolutePath());
    // A copy in a plain format: the image may share a bitmap's pixels.
    const QImage out = image.format() == QImage::Format_Mono ? image.convertToFormat(QImage::Format_RGB32)
                                                             : image.convertToFormat(QImage::Format_ARGB32);
    return out.save(info.absoluteFilePath(), "PNG");
}

}  // namespace

BOOL PlatformSaveBitmapPng(HBITMAP bitmap, const char* path)
{
    return SaveImage(PlatformBitmapImage(bitmap), path) ? TRUE : FALSE;
}

BOOL PlatformSaveDCPng(HDC dc, const char* path) { return SaveImage(PlatformDCImage(dc), path) ? TRUE : FALSE; }

std::string PlatformScreenshotPath(const char* suite, const char* name)
{
    std::string base;
    if (const char* env = std::getenv("OSTREL_SCREENSHOT_DIR"); env && *env)
        base = env;
    else
        base = std::string(OSTREL_BUILD_DIR) + "/screenshots";
    const std::string dir = base + "/" + (suite ? suite : "misc");
    QDir().mkpath(QString::fromStdString(dir));
    return dir + "/" + (name ? name : "shot.png");
}
