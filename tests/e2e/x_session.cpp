/*
 * Drives an X display for end-to-end tests by running outside programs as child processes and
 * bounding the waits on them with steady-clock deadlines. XSession starts Xvfb or adopts a running
 * display, then sends its window, pointer and keyboard work through RunTool, which passes the
 * display name to the tool in DISPLAY. Capture turns raw RGB output into a Picture that can be
 * measured, compared or saved as PNG. Child owns the tested program together with a pipe to its
 * standard input, and LogReader follows a growing file. A display has to be set by Start or Use
 * first, since Capture checks its data against the stored size.
 */
#include "tests/e2e/x_session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever". Less than one whole
// millisecond counts as 0, which callers read as "the deadline has passed".
int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits for the child until the deadline; its wait status, or -1 after killing it.
int Reap(pid_t pid, Clock::time_point deadline)
{
    // The child is looked at before the clock, so one that has already ended yields its real
    // status even when the deadline is long past.
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        // With WNOHANG a living child gives 0; a negative result means there is nothing to
        // collect, for instance because the pid was reaped before.
        if (r < 0)
            return -1;
        // SIGKILL cannot be caught, so the blocking waitpid after it ends soon and leaves no
        // zombie behind.
        if (MsLeft(deadline) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        Pause(5);
    }
}

// The pointers refer to the strings inside args, so args must outlive the result and stay
// unchanged. The closing null is how execvp finds the end of the list.
std::vector<char*> Argv(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Most significant byte first, the order PNG uses for its integers: 800 is 0x00000320 and is
// written as 00 00 03 20.
void PutBe32(std::string& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<char>((v >> s) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& body)
{
    // The length counts the body alone, while the checksum covers the four type letters and the
    // body. That is why the two are joined in one string before crc32 runs.
    PutBe32(out, static_cast<uint32_t>(body.size()));
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    PutBe32(out, static_cast<uint32_t>(
                     ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

// ---- pictures --------------------------------------------------------------------------

uint32_t Picture::At(int x, int y) const
{
    // Points outside read as 0, which is also the value of a black pixel. Uniform and Differences
    // rely on this and do no clipping of their own.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * width + x];
}

uint32_t Picture::Mean(int x, int y, int w, int h) const
{
    // The channels are summed apart, in 64 bits so that large areas do not overflow, and each mean
    // is rounded down. One pixel of 0xFF0000 and one of 0x000000 give 255 / 2 = 127, so 0x7F0000.
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx) {
            const uint32_t p = At(xx, yy);
            r += p >> 16;
            g += (p >> 8) & 0xFF;
            b += p & 0xFF;
            ++n;
        }
    // A rectangle that lies wholly outside the picture, or has no area, would otherwise divide by
    // zero.
    if (n == 0)
        return 0;
    return static_cast<uint32_t>(((r / n) << 16) | ((g / n) << 8) | (b / n));
}

bool Picture::Uniform(int x, int y, int w, int h) const
{
    // The rectangle is not clipped: where it sticks out of the picture, those points count as
    // black. With no width or height nothing is compared and the answer is true.
    const uint32_t first = At(x, y);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (At(xx, yy) != first)
                return false;
    return true;
}

int Picture::Differences(const Picture& other, int x, int y, int w, int h) const
{
    // Both sides go through At, so pictures of different sizes can be compared; a point missing
    // from one of them differs unless the other is black there.
    int n = 0;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            n += At(xx, yy) != other.At(xx, yy) ? 1 : 0;
    return n;
}

bool Picture::SavePng(const std::string& path) const
{
    if (Empty())
        return false;
    std::string raw;
    // Each row is one filter byte and three bytes per pixel, so a 2 by 2 picture takes 2 * (2 * 3
    // + 1) = 14 bytes.
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // no filter
        for (int x = 0; x < width; ++x) {
            const uint32_t p = At(x, y);
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>((p >> 8) & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
        }
    }
    // compressBound gives the largest size the output can reach. compress2 then overwrites
    // packedSize with the size really used, and the string is cut to it below.
    uLongf packedSize = ::compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (::compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                    static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBe32(header, static_cast<uint32_t>(width));
    PutBe32(header, static_cast<uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain literal would end. The bytes are
    // depth 8, colour type 2, then compression, filter and interlace methods 0.
    header += std::string("\x08\x02\x00\x00\x00", 5);   // 8-bit RGB
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

// ---- tools -----------------------------------------------------------------------------

ToolResult RunTool(const std::vector<std::string>& args, const std::string& display, int timeoutMs)
{
    ToolResult result;
    int out[2];
    // These early returns hand back the default result, whose status of -1 makes Ok() false.
    if (args.empty() || ::pipe2(out, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    // dup2 clears close-on-exec on the copy, so the tool keeps its standard output while both
    // original pipe ends close at exec. DISPLAY changes in the child only. If exec fails the child
    // leaves with 127, which becomes the result's status.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (!display.empty())
            ::setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv = Argv(args);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    for (;;) {
        pollfd fd{out[0], POLLIN, 0};
        // Each poll lasts at most 100 ms, after which the deadline is looked at again.
        const int ready = ::poll(&fd, 1, std::min(MsLeft(deadline), 100));
        if (ready > 0) {
            // Output has to be drained while the tool runs, or a large one such as a screen
            // capture would fill the pipe and block the writer. End of file can arrive only
            // because the parent has closed its own write end.
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n > 0) {
                result.out.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || errno != EINTR)
                break;
        } else if (MsLeft(deadline) == 0) {
            break;
        }
    }
    ::close(out[0]);
    // The tool gets one second beyond the deadline to exit after its output ends. One that hangs
    // with a timeout of 5000 is killed about 6000 ms after its start.
    const int status = Reap(pid, deadline + std::chrono::milliseconds(1000));
    result.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// ---- the display -----------------------------------------------------------------------

XSession::~XSession() { Stop(); }

bool XSession::Start(int width, int height, int timeoutMs, std::string* why)
{
    int fds[2];
    // Plain pipe is used since Xvfb must inherit the write end to report its number there. Only
    // the read end is marked close-on-exec.
    if (::pipe(fds) != 0) {
        *why = "no pipe for the display number";
        return false;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = ::fork();
    if (pid < 0) {
        *why = "fork failed";
        return false;
    }
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
        }
        // No window manager, no access file: only this user's local clients come.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", "96", "-nolisten",
                 "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Stored before the wait, so that Stop on the failure path below can end an Xvfb that is
    // running but has not reported.
    m_pid = pid;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string number;
    // The number may come in several reads and is complete only at its line feed.
    while (number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, std::min(MsLeft(deadline), 100));
        if (ready > 0) {
            char c[16];
            const ssize_t n = ::read(fds[0], c, sizeof c);
            if (n <= 0)
                break;
            number.append(c, static_cast<size_t>(n));
        } else if (MsLeft(deadline) == 0) {
            break;
        }
        int status = 0;
        // This waitpid has already collected the child, so m_pid is cleared: Stop must not signal
        // a pid the system may hand to another process.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            m_pid = -1;
            break;
        }
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos || m_pid < 0) {
        *why = m_pid < 0 ? "Xvfb ended before it took connections (is it installed?)"
                         : "Xvfb gave no display number within " + std::to_string(timeoutMs) + " ms";
        Stop();
        return false;
    }
    // A report of "99\n" becomes the display name ":99".
    m_display = ":" + number.substr(0, number.find('\n'));
    m_width = width;
    m_height = height;
    return true;
}

// m_pid is left alone, so when nothing was started Stop merely forgets the name. Width and height
// must be the real size of the screen, or Capture returns an empty picture.
void XSession::Use(const std::string& display, int width, int height)
{
    m_display = display;
    m_width = width;
    m_height = height;
}

void XSession::Stop()
{
    // Xvfb gets SIGTERM and five seconds to shut down before Reap kills it. Resetting m_pid makes
    // a second call, such as the destructor's, do nothing to the process.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        Reap(m_pid, Clock::now() + std::chrono::seconds(5));
        m_pid = -1;
    }
    m_display.clear();
}

ToolResult XSession::Xdotool(const std::vector<std::string>& args, int timeoutMs) const
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, m_display, timeoutMs);
}

std::vector<std::string> XSession::WaitWindows(const std::string& titleRegex, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // At least one search runs even with a timeout of 0. A search has its own limit of 5000
        // ms, so the whole wait can last longer than timeoutMs.
        const ToolResult r = Xdotool({"search", "--onlyvisible", "--name", titleRegex}, 5000);
        std::vector<std::string> ids;
        std::istringstream lines(r.out);
        for (std::string id; std::getline(lines, id);)
            if (!id.empty())
                ids.push_back(id);
        if (!ids.empty() || MsLeft(deadline) == 0)
            return ids;
        Pause(50);
    }
}

bool XSession::Geometry(const std::string& window, Rect* rect) const
{
    // The --shell form prints KEY=VALUE lines, such as WIDTH=640. Other keys are skipped, and all
    // four wanted ones must turn up; on false rect may be partly filled.
    const ToolResult r = Xdotool({"getwindowgeometry", "--shell", window}, 5000);
    if (!r.Ok())
        return false;
    std::istringstream lines(r.out);
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            rect->x = value, ++found;
        else if (key == "Y")
            rect->y = value, ++found;
        else if (key == "WIDTH")
            rect->width = value, ++found;
        else if (key == "HEIGHT")
            rect->height = value, ++found;
    }
    return found == 4;
}

bool XSession::IsVisible(const std::string& window) const
{
    // Ids are compared as text, so window must be written the way xdotool prints it, as
    // WaitWindows returns it.
    const ToolResult r = Xdotool({"search", "--onlyvisible", "--name", ".*"}, 5000);
    std::istringstream lines(r.out);
    for (std::string id; std::getline(lines, id);)
        if (id == window)
            return true;
    return false;
}

bool XSession::WaitGone(const std::string& window, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (IsVisible(window)) {
        if (MsLeft(deadline) == 0)
            return false;
        Pause(50);
    }
    return true;
}

bool XSession::MoveTo(int x, int y) const
{
    return Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}).Ok();
}

bool XSession::Click(int x, int y) const
{
    // One xdotool run does the whole chain in order; --sync holds the click back until the pointer
    // has moved, and the short sleep gives the program time to notice it.
    return Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "sleep", "0.05", "click", "1"}).Ok();
}

bool XSession::Drag(int x0, int y0, int x1, int y1, int steps) const
{
    std::vector<std::string> args{"mousemove", "--sync", std::to_string(x0), std::to_string(y0), "sleep", "0.05",
                                  "mousedown", "1"};
    for (int i = 1; i <= steps; ++i) {
        // Each point is worked out from the start, so rounding does not add up and the last step
        // lands exactly on the end. From 10 to 20 in 4 steps x is 12, 15, 17, 20.
        const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
        args.insert(args.end(), {"sleep", "0.03", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
    }
    args.insert(args.end(), {"sleep", "0.05", "mouseup", "1"});
    // Every step sleeps 0.03 s, so 100 steps take over 3 s; hence a longer limit than Xdotool's
    // default.
    return Xdotool(args, 20000).Ok();
}

bool XSession::Focus(const std::string& window) const { return Xdotool({"windowfocus", "--sync", window}).Ok(); }

bool XSession::Keys(const std::string& window, const std::vector<std::string>& keys) const
{
    // Focus and keys share one run, so the focus is set before the first key is sent. The delay is
    // in milliseconds between keystrokes.
    std::vector<std::string> args{"windowfocus", "--sync", window, "key", "--delay", "40"};
    args.insert(args.end(), keys.begin(), keys.end());
    return Xdotool(args).Ok();
}

bool XSession::Type(const std::string& window, const std::string& text) const
{
    return Xdotool({"windowfocus", "--sync", window, "type", "--delay", "40", text}).Ok();
}

Picture XSession::Capture() const
{
    // ImageMagick's import reads each window's own pixels; a plain dump of
    // the root window (xwd) showed dialogs black.
    const ToolResult r = RunTool({"import", "-window", "root", "-depth", "8", "rgb:-"}, m_display, 20000);
    Picture picture;
    const size_t n = static_cast<size_t>(m_width) * m_height;
    // The raw data carries no dimensions, so its length is the only check: 1280 by 800 needs
    // exactly 3072000 bytes. Any failure gives an empty picture, which callers can test with
    // Empty().
    if (!r.Ok() || r.out.size() != n * 3)
        return picture;
    picture.width = m_width;
    picture.height = m_height;
    picture.pixels.resize(n);
    const auto* b = reinterpret_cast<const uint8_t*>(r.out.data());
    // Three bytes make one pixel with the top byte zero: 12 34 56 in hex becomes 0x123456.
    for (size_t i = 0; i < n; ++i)
        picture.pixels[i] = (uint32_t{b[3 * i]} << 16) | (uint32_t{b[3 * i + 1]} << 8) | b[3 * i + 2];
    return picture;
}

// ---- the program -----------------------------------------------------------------------

Child::~Child() { Kill(); }

bool Child::Start(const std::string& program, const std::vector<std::pair<std::string, std::string>>& env)
{
    int in[2];
    // With close-on-exec the program does not keep a copy of the write end, so closing m_stdin in
    // the parent can give it end of file.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        // An empty value removes the variable from the child's environment instead of setting it
        // to nothing.
        for (const auto& [name, value] : env) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    m_stdin = in[1];
    m_pid = pid;
    // Success means only that the fork worked. A program that cannot be executed shows up later as
    // exit code 127 from Wait; execl does not search PATH, so a path is needed.
    m_ended = false;
    return true;
}

bool Child::Send(const std::string& line) const
{
    if (m_stdin < 0)
        return false;
    const std::string text = line + "\n";
    return ::write(m_stdin, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int Child::Wait(int timeoutMs)
{
    // A child can be reaped only once, so the status is kept and later calls answer from it.
    // Running may have collected it already.
    if (m_pid > 0 && !m_ended) {
        m_status = Reap(m_pid, Clock::now() + std::chrono::milliseconds(timeoutMs));
        m_ended = true;
    }
    if (m_status < 0)
        return -1;
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -2;
}

bool Child::Running()
{
    if (m_pid <= 0 || m_ended)
        return false;
    int status = 0;
    // Asking also reaps: when the child has ended its status is saved here, for Wait to report.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        m_ended = true;
        return false;
    }
    return true;
}

void Child::Kill()
{
    // Standard input is closed whether or not the child still runs, and the -1 prevents closing
    // the descriptor twice.
    if (m_stdin >= 0) {
        ::close(m_stdin);
        m_stdin = -1;
    }
    // Running collects a child that ended by itself, so its real exit code survives. Only one
    // killed here gets -1.
    if (Running()) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_ended = true;
        m_status = -1;
    }
}

// ---- the log ---------------------------------------------------------------------------

void LogReader::Update()
{
    // The file is opened afresh on each call, and a missing one changes nothing, so waiting may
    // begin before the program has created its log.
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return;
    in.seekg(m_offset);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_offset += static_cast<long>(text.size());
    m_partial += text;
    // Only finished lines are moved out. After "abc\nde" the line "abc" is stored and "de" stays
    // in m_partial until its line feed is read.
    for (size_t end; (end = m_partial.find('\n')) != std::string::npos; m_partial.erase(0, end + 1))
        m_lines.push_back(m_partial.substr(0, end));
}

int LogReader::FindLine(size_t from, const std::vector<std::string>& parts) const
{
    // The parts may stand in any order within the line, and an empty list matches the first line
    // looked at. A start index past the end finds nothing.
    for (size_t i = from; i < m_lines.size(); ++i) {
        bool all = true;
        for (const std::string& part : parts)
            all = all && m_lines[i].find(part) != std::string::npos;
        if (all)
            return static_cast<int>(i);
    }
    return -1;
}

int LogReader::WaitLine(size_t from, const std::vector<std::string>& parts, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Reading comes before the search and the clock check, so what was logged up to the last
        // moment is still considered. Passing an earlier Size() as from leaves out older lines.
        Update();
        const int found = FindLine(from, parts);
        if (found >= 0 || MsLeft(deadline) == 0)
            return found;
        Pause(20);
    }
}

}  // namespace e2e
