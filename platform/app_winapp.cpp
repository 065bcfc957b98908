// CWinApp: start-up, the message loop, exit, SIGTERM / SIGINT, profile.
#include "platform/afxwin_app.h"

#include "platform/app_glue.h"
#include "platform/gui.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <cerrno>
#include <filesystem>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The window layer's hook for the application's message filter.
void PlatformSetAppMessageFilter(CWinThread* app);

namespace {

// Runs an application object from start to exit on top of the Qt event loop, with the message box,
// profile and class registration calls around it. PlatformRunApp sets up the signal and sleep
// watches and the message filter, then calls InitInstance and Run; Run ends in ExitInstance, which
// is called directly when InitInstance fails. SIGTERM and SIGINT travel through a pipe and become
// a WM_CLOSE for the main window, while WM_QUIT is taken off the message queue and ends the Qt
// loop. The application object enters itself in g_app, which AfxGetApp and AfxGetMainWnd read.
CWinApp* g_app = nullptr;
std::string g_programName = "ostrel-helm";
int (*g_messageBoxHook)(LPCSTR, UINT) = nullptr;

// The copy comes from malloc, because the CWinApp destructor releases the names with std::free.
char* Dup(const std::string& s) { return ::strdup(s.c_str()); }

// The self-pipe of SIGTERM / SIGINT: the handler only writes a byte.
int g_signalPipe[2] = {-1, -1};

extern "C" void OnTerminateSignal(int)
{
    // write may change errno, and the signal can land between a failed call and the interrupted
    // code's look at errno, so the value is put back before returning.
    const int saved = errno;
    const char byte = 1;
    if (g_signalPipe[1] >= 0)
        (void)!::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

class SignalWatch {
public:
    SignalWatch()
    {
        // Non-blocking at both ends: a full pipe must not stall the signal handler, and the
        // draining read loop has to end once the pipe is empty. If no pipe can be made, the
        // signals keep their previous handling.
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        struct sigaction sa {};
        sa.sa_handler = &OnTerminateSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &sa, &m_oldTerm);
        ::sigaction(SIGINT, &sa, &m_oldInt);
        m_notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        // Runs in the Qt loop, outside signal context, so it may use window calls. Draining first
        // lets several signals that arrived together end in a single WM_CLOSE, which is posted, so
        // the window can still decide how to answer it.
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
            char buffer[64];
            while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
            }
            // The log-off of this system: the main window is asked to close.
            if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd))
                ::PostMessage(main->m_hWnd, WM_CLOSE, 0, 0);
        });
    }
    ~SignalWatch()
    {
        // The order matters: the old handlers return first so that no signal writes to a closed
        // pipe, and the notifier goes before the descriptor it watches is closed.
        if (g_signalPipe[0] < 0)
            return;
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        m_notifier.reset();
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }

private:
    struct sigaction m_oldTerm {};
    struct sigaction m_oldInt {};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// WM_QUIT posted to the UI thread's queue (PostQuitMessage) ends the Qt loop.
int g_quitCode = 0;
bool g_quitPosted = false;

// The exit is queued because QCoreApplication::exit has no effect before exec is running; a queued
// call waits until the loop dispatches it.
void QuitLoop(int code)
{
    g_quitCode = code;
    g_quitPosted = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void OnQueueWake(void*)
{
    // Any thread, queue locked: only hand over to the UI thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {
            MSG msg;
            // The filter range is WM_QUIT alone, so other messages stay in the queue for their
            // normal delivery.
            while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
                if (msg.message == WM_QUIT)
                    QuitLoop(static_cast<int>(msg.wParam));
        }, Qt::QueuedConnection);
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    m_pszAppName = lpszAppName ? ::strdup(lpszAppName) : nullptr;
    // The object constructed last is the one AfxGetApp answers.
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
    // The three names belong to this object. A derived class that sets one itself must use
    // malloc'd memory such as strdup gives; a name still null is fine for free.
    std::free(const_cast<char*>(m_pszAppName));
    std::free(const_cast<char*>(m_pszExeName));
    std::free(const_cast<char*>(m_pszProfileName));
}

// Fills in just the names that are still null, so one set earlier by a derived class stays. With
// the default program name the profile is ostrel-helm.INI in the application data folder.
BOOL CWinApp::InitInstance()
{
    if (!m_pszExeName)
        m_pszExeName = Dup(g_programName);
    if (!m_pszAppName)
        m_pszAppName = Dup(g_programName);
    if (!m_pszProfileName)
        m_pszProfileName = Dup(PlatformAppDataFolder() + "/" + g_programName + ".INI");
    return TRUE;
}

int CWinApp::Run()
{
    g_quitPosted = false;
    PlatformSetQueueWakeHook(&OnQueueWake, nullptr);
    // A quit posted before the loop started still ends it at once.
    OnQueueWake(nullptr);
    const int code = QCoreApplication::exec();
    // The hook is removed before the windows go, so a WM_QUIT posted during their destruction no
    // longer reaches QuitLoop.
    PlatformSetQueueWakeHook(nullptr, nullptr);
    m_msgCur = MSG{};
    m_msgCur.message = WM_QUIT;
    // ExitInstance reads its result from here; a quit code of 3 therefore becomes the return value
    // of Run unless ExitInstance is overridden.
    m_msgCur.wParam = static_cast<WPARAM>(code);
    // The main window goes before ExitInstance, as when it closed itself.
    if (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd))
        m_pMainWnd->DestroyWindow();
    PlatformProcessEvents();
    return ExitInstance();
}

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWinApp::PlatformHasCommandHandler(UINT nID) const
{
    return AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, CN_COMMAND, nID) != nullptr;
}

// Sends WM_CLOSE instead of quitting, which leaves the main window free to refuse. Without a live
// main window the command does nothing.
void CWinApp::OnAppExit()
{
    if (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd))
        m_pMainWnd->SendMessage(WM_CLOSE);
}

std::string CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) const
{
    if (!m_pszProfileName || !section || !entry)
        return defaultValue ? defaultValue : "";
    std::vector<char> buffer(256);
    for (;;) {
        const DWORD n = GetPrivateProfileStringA(section, entry, defaultValue, buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), m_pszProfileName);
        // A result of size - 1 characters may have been cut, so the read is repeated with four
        // times the room: 256, 1024, 4096 and so on, up to 16 MB. A shorter result is complete.
        if (n + 1 < buffer.size() || buffer.size() >= (1u << 24))
            break;
        buffer.resize(buffer.size() * 4);
    }
    return buffer.data();
}

// A negative value comes back as its unsigned pattern, so a default of -1 is -1 again after a cast
// to int.
UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) const
{
    if (!m_pszProfileName)
        return static_cast<UINT>(defaultValue);
    return GetPrivateProfileIntA(section, entry, defaultValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value)
{
    return m_pszProfileName && section ? WritePrivateProfileStringA(section, entry, value, m_pszProfileName) : FALSE;
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value).c_str());
}

HICON CWinApp::LoadIcon(UINT nIDResource) const { return ::LoadIcon(m_hInstance, MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }

void PlatformSetProgramName(const char* argv0)
{
    std::string name = argv0 ? argv0 : "";
    // "/usr/bin/helm" becomes "helm". A null argv0 or one ending in a slash leaves nothing, and
    // the built-in name stays. Call this before InitInstance, which copies the name into the
    // profile path.
    if (const auto slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (!name.empty())
        g_programName = name;
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(g_programName.c_str()));
    // The window system's application id and the desktop file it names.
    QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(g_programName.c_str()));
}

int PlatformRunApp(CWinApp* app)
{
    if (!app)
        return -1;
    // Declared ahead of the sleep watch, so it is destroyed after it, and signals are still caught
    // while the application shuts down.
    SignalWatch signalWatch;
    std::unique_ptr<PlatformSleepWatch, void (*)(PlatformSleepWatch*)> sleepWatch(PlatformStartSleepWatch(),
                                                                                 &PlatformStopSleepWatch);
    PlatformSetAppMessageFilter(app);
    PlatformSetMainWndSource(&AfxGetMainWnd);
    int code = 0;
    if (app->InitInstance()) {
        code = app->Run();
    } else {
        // A failed InitInstance may already have created the main window, so it is destroyed and
        // pending events are run before ExitInstance, as at the end of Run.
        if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
            app->m_pMainWnd->DestroyWindow();
        PlatformProcessEvents();
        code = app->ExitInstance();
    }
    // The filter holds a bare pointer to the application, which the caller may destroy after this
    // returns.
    PlatformSetAppMessageFilter(nullptr);
    return code;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return AfxGetResourceHandle(); }
BOOL AfxOleInit() { return TRUE; }
void AfxEnableControlContainer() {}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

// A hook takes over the boxes completely: no window opens and its result goes to the caller
// unchanged. Null brings the real boxes back.
void PlatformSetMessageBoxHook(int (*hook)(LPCSTR, UINT)) { g_messageBoxHook = hook; }

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    const char* text = lpszText ? lpszText : "";
    if (g_messageBoxHook)
        return g_messageBoxHook(text, nType);
    QMessageBox box;
    box.setWindowTitle(QString::fromLocal8Bit(AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName
                                                                                       : g_programName.c_str()));
    box.setText(QString::fromLatin1(text));
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (nType & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    std::string text;
    // The result is not checked, so the box still opens when the id has no string.
    PlatformLoadString(nIDPrompt, &text);
    return AfxMessageBox(text.c_str(), nType, nIDHelp);
}

// Answers for CSIDL_APPDATA alone, with or without the create flag, and creates the folder in both
// cases. The path buffer must hold MAX_PATH bytes, since up to MAX_PATH - 1 characters and the NUL
// are written.
HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR path)
{
    if (!path || (csidl & ~CSIDL_FLAG_CREATE) != CSIDL_APPDATA)
        return E_FAIL;
    const std::string folder = PlatformAppDataFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);   // missing on a fresh account
    const std::size_t n = std::min<std::size_t>(folder.size(), MAX_PATH - 1);
    std::memcpy(path, folder.data(), n);
    path[n] = '\0';
    return S_OK;
}

BOOL AfxRegisterClass(WNDCLASS* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpszClassName)
        return FALSE;
    WNDCLASS existing{};
    // Registering the same class name again counts as success and leaves the first registration as
    // it is.
    if (::GetClassInfo(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    return ::RegisterClass(lpWndClass) != 0;
}

HRESULT EnableThemeDialogTexture(HWND, DWORD) { return S_OK; }
