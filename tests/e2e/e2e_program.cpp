// The program as shipped (its application object and main window, its normal
// start-up) with a simulated unit in the same process: a virtual MIDI device
// under the unit's port names, the simulated recorder behind it with its
// projects, songs and markers, its transport and its streaming meters. What
// the unit hears and says goes to the log the scenario's driver reads.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "foundation/LVariString.h"
#include "platform/main/program_main.h"
#include "platform/winuser.h"
#include "recorder/RcdrMainWnd.h"
#include "tests/e2e/e2e_protocol.h"
#include "tests/support/SimAddressMap.h"
#include "tests/support/SimLists.h"
#include "tests/support/SimMeters.h"
#include "tests/support/SimRecorderDevice.h"
#include "tests/support/SimTransport.h"

namespace {

const char* KindName(SimMsgKind kind)
{
    switch (kind) {
    case SimMsgKind::IdentityRequest: return "identity";
    case SimMsgKind::UnitNameRequest: return "unit-name";
    case SimMsgKind::BlockRequest: return "block";
    case SimMsgKind::LibraryRequest: return "library";
    case SimMsgKind::ProjectControl: return "control";
    case SimMsgKind::ParameterSet: return "set";
    case SimMsgKind::RemoteMode: return "remote";
    case SimMsgKind::TransportRequest: return "transport";
    case SimMsgKind::Mmc: return "mmc";
    case SimMsgKind::OtherMaker: return "other-maker";
    case SimMsgKind::BadChecksum: return "bad-checksum";
    case SimMsgKind::OtherDevice: return "other-device";
    case SimMsgKind::Other: break;
    }
    return "other";
}

class Log {
public:
    explicit Log(const char* path) : m_file(path ? std::fopen(path, "w") : nullptr) {}
    ~Log()
    {
        if (m_file)
            std::fclose(m_file);
    }
    void Line(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_file)
            return;
        std::fputs((text + "\n").c_str(), m_file);
        std::fflush(m_file);
    }

private:
    std::mutex m_mutex;
    std::FILE* m_file;
};

constexpr int kTrackArea = 4;   // the unit's per-track memory; a name is its first 6 bytes
constexpr int kInPatchBlock = 1;

// The meter frames of 08 00 01 00 stream all the time: counted, not logged.
bool IsMeterFrame(const SimBytes& m)
{
    return m.size() > 11 && m[5] == 0x57 && m[6] == 0x12 && m[7] == 0x08 && m[8] == 0x00 && m[9] == 0x01 &&
           m[10] == 0x00;
}

class LoggedDevice : public SimRecorderDevice {
public:
    LoggedDevice(SimRecorder& unit, Log& log) : SimRecorderDevice(unit), m_log(log)
    {
        unit.SetSender([this](const SimBytes& m) {
            if (!IsMeterFrame(m))
                m_log.Line("tx " + SimHexString(m));
            else if (++m_meterFrames % 100 == 0)
                m_log.Line("meters " + std::to_string(m_meterFrames));
            Deliver(m.data(), m.size());
        });
    }
    ~LoggedDevice() override { Remove(*this); }

protected:
    void OnReceive(const BYTE* data, size_t len) override
    {
        SimRecorderDevice::OnReceive(data, len);
        const std::vector<SimMessage> all = Unit().Received();
        for (; m_logged < all.size(); ++m_logged)
            m_log.Line(std::string("rx ") + KindName(all[m_logged].kind) + " " + SimHexString(all[m_logged].bytes));
    }

private:
    Log& m_log;
    size_t m_logged = 0;
    std::atomic<int> m_meterFrames{0};
};

// The media the scenario meets: three projects, the second loaded, each with
// songs that carry markers.
std::vector<SimProject> Media()
{
    std::vector<SimProject> projects;
    for (int p = 0; p < 3; ++p) {
        SimProject project;
        project.name = std::string("Session ") + static_cast<char>('A' + p);
        project.size = 250000 * (p + 1);
        project.date = 0x24121900 + p;
        project.time = 0x00100000 + p;
        for (int s = 0; s < 4; ++s) {
            SimSong song;
            song.name = project.name + " take " + std::to_string(s + 1);
            song.length = 48000 * 60 * (s + 2) / 48;
            song.size = 1000 * (s + 1);
            song.date = project.date;
            song.time = project.time + s;
            song.tracks = 24;
            for (int m = 0; m < 3; ++m)
                song.markers.push_back(SimMarker{m, 48000 * 10 * (m + 1) / 48, "Mark " + std::to_string(m + 1)});
            project.songs.push_back(std::move(song));
        }
        projects.push_back(std::move(project));
    }
    return projects;
}

// Moving levels, so the meters have something to show.
void FillMeters(SimMeters& meters, int frame)
{
    for (int t = 0; t < SimMeters::kTracks; ++t)
        meters.SetTrack(t, static_cast<uint16_t>(((frame * 97 + t * 331) % 200) * SimMeters::kFullScale / 200));
    meters.SetMonitor(0, static_cast<uint16_t>(SimMeters::kFullScale * 3 / 4));
    meters.SetMonitor(1, static_cast<uint16_t>(SimMeters::kFullScale / 2));
}

// The driver's lines on standard input, until it closes the pipe or the run ends.
void Commands(SimRecorder& unit, SimTransport& transport, Log& log, const std::atomic<bool>& stop)
{
    std::string pending;
    char buffer[256];
    while (!stop.load()) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0)
            continue;
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::istringstream line(pending.substr(0, end));
            std::string word;
            line >> word;
            if (word == "mem") {
                int area = 0, index = 0, position = 0, count = 0;
                line >> area >> index >> position >> count;
                log.Line("mem " + std::to_string(area) + " " + std::to_string(index) + " " + std::to_string(position) +
                         " " + SimHexString(unit.Bytes(area, index, position, count)));
            } else if (word == "status") {
                int status = 0;
                line >> status;
                transport.SetStatus(status);
            } else if (word == "delay") {
                // The unit's replies held this long from now on (0: at once again).
                unsigned ms = 0;
                line >> ms;
                SimFaults faults = unit.Faults();
                faults.replyDelayMs = ms;
                unit.SetFaults(faults);
                log.Line("delay " + std::to_string(ms));
            } else if (word == "name") {
                // A track renamed on the unit's own panel: its project has changed.
                int track = 0;
                std::string text;
                line >> track >> text;
                unit.SetText(kTrackArea, track, 0, text, 6);
                unit.SendParameters(kTrackArea, track, 0, 6);
                unit.SetEdited(true);
            } else if (word == "open") {
                // What the Online dialog's OK posts, for runs with no display to click on.
                auto* port = new LVariString(e2e::kInPort);
                if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(port)))
                    delete port;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Log log(std::getenv(e2e::kLogEnv));
    SimRecorder unit;
    unit.SetUnitName(e2e::kUnitName);
    SimLists lists(unit);
    lists.SetProjects(Media(), 1, 0);
    unit.SetText(kTrackArea, 0, 0, "Kick", 6);
    // Track 1 patched to the first input, so its strip has a preamp.
    unit.SetValue(kTrackArea, 0, SimMap::FindPosition(kTrackArea, kInPatchBlock, 0), 0);
    SimTransport transport(unit);
    SimMeters meters(unit);
    LoggedDevice device(unit, log);
    if (!device.Plug(e2e::kInPort, e2e::kOutPort)) {
        std::fprintf(stderr, "the virtual device did not plug in\n");
        return 2;
    }

    // On the real clock the unit's running position and meters need a pulse:
    // MTC as the frame label changes (looked at every 16 ms, so a frame goes
    // out at most that late), held replies when due, a meter frame every 32 ms.
    std::atomic<bool> stop{false};
    std::thread pulse([&] {
        ::pthread_setname_np(::pthread_self(), "sim-pulse");
        auto next = std::chrono::steady_clock::now();
        for (int frame = 0; !stop.load(); ++frame) {
            for (int i = 0; i < 2 && !stop.load(); ++i) {
                unit.ReleaseDue();
                transport.Poll();
                next += std::chrono::milliseconds(16);
                std::this_thread::sleep_until(next);
            }
            FillMeters(meters, frame);
            meters.SendFrame();
        }
    });
    std::thread commands([&] {
        ::pthread_setname_np(::pthread_self(), "sim-commands");
        Commands(unit, transport, log, stop);
    });

    const int code = PlatformProgramMain(argc, argv);

    stop.store(true);
    pulse.join();
    commands.join();
    device.Unplug();
    log.Line("exit " + std::to_string(code));
    return code;
}
