// Shared helpers of the message-set and dump tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/LVariData.h"
#include "platform/kernel.h"
#include "recorder/LibMsgManager.h"
#include "recorder/RcdrListInfo.h"
#include "recorder/RcdrMainWnd.h"

namespace msgtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Hex(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string t;
    while (in >> t)
        out.push_back(static_cast<std::uint8_t>(std::stoul(t, nullptr, 16)));
    return out;
}

inline std::string HexOf(const std::uint8_t* p, size_t n)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 0xF];
    }
    return s;
}

inline std::string HexOf(const LVariData& d) { return HexOf(d.GetData(), static_cast<size_t>(d.GetLength())); }
inline std::string HexOf(const Bytes& b) { return HexOf(b.data(), b.size()); }

// (0 - sum) & 7F, computed here independently of the builders.
inline std::uint8_t Checksum(const Bytes& b, size_t from)
{
    unsigned sum = 0;
    for (size_t i = from; i < b.size(); ++i)
        sum += b[i];
    return static_cast<std::uint8_t>((0u - sum) & 0x7F);
}

// A maker data set body: 41 dev 00 00 57 12 address data sum.
inline Bytes DataSetBody(const Bytes& addrAndData, std::uint8_t dev = 0x10, std::uint8_t cmd = 0x12)
{
    Bytes b;
    b.reserve(addrAndData.size() + 7);
    for (std::uint8_t h : {std::uint8_t{0x41}, dev, std::uint8_t{0x00}, std::uint8_t{0x00}, std::uint8_t{0x57}, cmd})
        b.push_back(h);
    b.insert(b.end(), addrAndData.begin(), addrAndData.end());
    b.push_back(Checksum(b, 6));
    return b;
}

// Records what the recorder layer posts to the main window; frees the heap records posted with it.
class RecordingMainWnd : public CRcdrMainWndHook {
public:
    struct Post {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit RecordingMainWnd(bool asUiThread = true)
    {
        SetRcdrMainWndHook(this);
        if (asUiThread)
            SetRcdrUiThreadId(GetCurrentThreadId());
    }
    ~RecordingMainWnd() override
    {
        SetRcdrMainWndHook(nullptr);
        SetRcdrUiThreadId(0);
        for (const Post& p : m_posts)
            Free(p);
    }

    bool PostMainWndMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        std::lock_guard lock(m_mutex);
        m_posts.push_back({message, wParam, lParam});
        return true;
    }

    std::vector<Post> Posts() const
    {
        std::lock_guard lock(m_mutex);
        return m_posts;
    }
    std::vector<Post> PostsOf(UINT message) const
    {
        std::vector<Post> out;
        for (const Post& p : Posts())
            if (p.message == message)
                out.push_back(p);
        return out;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        for (const Post& p : m_posts)
            Free(p);
        m_posts.clear();
    }

private:
    static void Free(const Post& p)
    {
        if (p.message == WM_MAINFRM_PRJ_ENTRY)
            delete reinterpret_cast<_project_info*>(p.lParam);
        else if (p.message == WM_MAINFRM_SONG_ENTRY)
            delete reinterpret_cast<_song_info*>(p.lParam);
    }

    mutable std::mutex m_mutex;
    std::vector<Post> m_posts;
};

// Runs the list worker for the scope of a test and waits for the dumps handed to it.
class ListWorkerScope {
public:
    ListWorkerScope() { GetLibMsgManager().Start(); }
    ~ListWorkerScope() { GetLibMsgManager().Stop(); }

    // Bounded wait until `count` more dumps than at the start have run.
    bool WaitTasks(unsigned count, unsigned timeoutMs = 10000) const
    {
        for (unsigned waited = 0; waited < timeoutMs; waited += 1) {
            if (GetLibMsgManager().GetTasksRun() >= m_start + count)
                return true;
            Sleep(1);
        }
        return false;
    }

private:
    unsigned m_start = GetLibMsgManager().GetTasksRun();
};

}  // namespace msgtest

#include "recorder/LibMsgParser.h"
#include "recorder/MidiExValue.h"
#include "tests/support/SimDump.h"

namespace msgtest {

// Packet data of one dump, packed and split by the simulated unit's own code.
inline std::vector<Bytes> DumpPackets(const Bytes& payload, int firstGroups = 5, int laterGroups = 7,
                                      bool noData = false)
{
    const Bytes packed = SimDump::Pack(payload);
    const Bytes header = SimDump::Header(0x123, 0x0001, static_cast<std::uint32_t>(packed.size()), noData);
    return SimDump::Split(header, noData ? Bytes() : packed, firstGroups, laterGroups);
}

inline std::uint32_t DumpAddress(int type, std::uint32_t offset)
{
    return PackExAddress(0x20, type, static_cast<int>(offset >> 7), static_cast<int>(offset & 0x7F));
}

// Feeds the packets at their running offsets; the completed parser, if any.
inline std::unique_ptr<CLibMsgParserHelm> FeedDump(CLibMsgReceiver& receiver, int type,
                                                   const std::vector<Bytes>& packets)
{
    std::unique_ptr<CLibMsgParserHelm> done;
    std::uint32_t offset = 0;
    for (const Bytes& p : packets) {
        done = receiver.AddPacket(DumpAddress(type, offset), p.data(), static_cast<int>(p.size()));
        offset += static_cast<std::uint32_t>(p.size());
    }
    return done;
}

// Big-endian value writer for building dump payloads by hand.
struct PayloadWriter {
    Bytes bytes;
    void Put(int width, std::uint32_t v)
    {
        for (int i = width - 1; i >= 0; --i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Text(const char* text, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<std::uint8_t>(text[i]));
    }
};

}  // namespace msgtest
