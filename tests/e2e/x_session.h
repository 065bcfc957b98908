// The scenario's side of the X display: its own Xvfb, the tools that drive
// it (xdotool, ImageMagick's import) run as processes with bounded waits, pictures of the
// screen as pixels and PNG files, and the program under test as a child
// process with its standard input for the driver's lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace e2e {

// A tool's run: its exit status (-1 when it did not end in time or did not
// start) and what it wrote to its standard output.
struct ToolResult {
    int status = -1;
    std::string out;
    bool Ok() const { return status == 0; }
};

// The screen's pixels, 0xRRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool Empty() const { return pixels.empty(); }
    uint32_t At(int x, int y) const;
    // The mean colour of a rectangle (clipped to the picture).
    uint32_t Mean(int x, int y, int w, int h) const;
    // How many pixels of the rectangle differ from the other picture's.
    // Whether every pixel of the rectangle has one colour.
    bool Uniform(int x, int y, int w, int h) const;
    int Differences(const Picture& other, int x, int y, int w, int h) const;
    bool SavePng(const std::string& path) const;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Runs argv (a program on PATH) with DISPLAY set when display is not empty;
// kills it when it has not ended within timeoutMs.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& display, int timeoutMs);

class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts Xvfb on a free display (it picks the number and reports it
    // when it takes connections); false, with the reason, when it does not
    // within timeoutMs.
    bool Start(int width, int height, int timeoutMs, std::string* why);
    // Uses a display that runs already (one to watch the run on); nothing
    // is started or stopped.
    void Use(const std::string& display, int width, int height);
    void Stop();
    const std::string& Display() const { return m_display; }

    ToolResult Xdotool(const std::vector<std::string>& args, int timeoutMs = 10000) const;
    // Visible windows whose title matches the regular expression, waiting
    // until there is one (bounded).
    std::vector<std::string> WaitWindows(const std::string& titleRegex, int timeoutMs) const;
    // The window's place and size on the screen; false when it is gone.
    bool Geometry(const std::string& window, Rect* rect) const;
    bool IsVisible(const std::string& window) const;
    // Waits (bounded) until no visible window has this id.
    bool WaitGone(const std::string& window, int timeoutMs) const;

    // Pointer: move (synchronised), click, press, release.
    bool MoveTo(int x, int y) const;
    bool Click(int x, int y) const;
    // A drag with the left button in steps (each a move the program sees).
    bool Drag(int x0, int y0, int x1, int y1, int steps) const;
    // Gives the window the keyboard focus (there is no window manager to do it).
    bool Focus(const std::string& window) const;
    // Focus the window, then the keys.
    bool Keys(const std::string& window, const std::vector<std::string>& keys) const;
    bool Type(const std::string& window, const std::string& text) const;

    Picture Capture() const;

private:
    pid_t m_pid = -1;
    std::string m_display;
    int m_width = 0;
    int m_height = 0;
};

// The program under test, a child with its own environment.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Start(const std::string& program, const std::vector<std::pair<std::string, std::string>>& env);
    // A line to its standard input.
    bool Send(const std::string& line) const;
    // Waits (bounded) for its end; its exit code, or -1 (killed) / -2 (signal).
    int Wait(int timeoutMs);
    bool Running();
    void Kill();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_status = 0;
    bool m_ended = false;
};

// The simulator's log: lines read as the program appends them.
class LogReader {
public:
    explicit LogReader(std::string path) : m_path(std::move(path)) {}
    // Reads what was appended since.
    void Update();
    const std::vector<std::string>& Lines() const { return m_lines; }
    // Waits (bounded) for a line from index from on that holds every part;
    // its index, or -1.
    int WaitLine(size_t from, const std::vector<std::string>& parts, int timeoutMs);
    int FindLine(size_t from, const std::vector<std::string>& parts) const;
    size_t Size() const { return m_lines.size(); }

private:
    std::string m_path;
    std::string m_partial;
    long m_offset = 0;
    std::vector<std::string> m_lines;
};

}  // namespace e2e
