// Dump reassembly over any sequence of packets, each completed dump decoded
// right away into the program's model (instead of on the list worker thread).
//
// Input: packets one after another, each
//   type byte    bits 0-6 the dump type T; bit 7: an explicit offset follows
//   [offset]     2 bytes, 7 bits each (a2 a3), only with bit 7
//   length       2 bytes, big-endian, taken modulo the longest packet a
//                received message can carry
//   data         that many bytes (fewer when the input ends)
// Without an explicit offset a packet goes at the running offset of the dump
// under way, as the unit sends them.
//
// Checks: a completed dump's buffer is full and no larger than a dump can be;
// a failed packet leaves the dump under way without a buffer; nothing is left
// over once the next first packet arrives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "recorder/LibMsgParser.h"
#include "recorder/MidiExValue.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/RcdrListInfo.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSysEx.h"
#include "tests/fuzz/fuzz_model.h"
#include "tests/support/RcdrTestStartup.h"

namespace {

// F0 41 dev 00 00 57 12 a0 a1 a2 a3 ... sum F7: what is left of a body for packet data.
constexpr int kMaxPacketData = OSTREL_MAX_RX_BODY - 11;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_dump_reassembly: %s\n", what);
    std::abort();
}

// Takes the list entries the decoded dumps hand to the main window (and frees them).
class EntryMainWnd : public CRcdrMainWndHook {
public:
    bool PostMainWndMessage(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_MAINFRM_PRJ_ENTRY)
            delete reinterpret_cast<_project_info*>(lParam);
        else if (message == WM_MAINFRM_SONG_ENTRY)
            delete reinterpret_cast<_song_info*>(lParam);
        return true;
    }
};

struct Reader {
    const std::uint8_t* p;
    std::size_t left;

    bool Byte(std::uint8_t* b)
    {
        if (left == 0)
            return false;
        *b = *p++;
        --left;
        return true;
    }
};

void CheckCompleted(const CLibMsgParserHelm& parser, int type)
{
    if (parser.GetType() != type)
        Fail("completed dump of another type");
    if (const CLibMsgRxBuf* buffer = parser.GetBuffer()) {
        if (!buffer->IsFull() || buffer->GetCapacity() != parser.GetUnpackedLength())
            Fail("completed dump with a buffer not full");
        if (buffer->GetCapacity() > LibUnpackedLength(LIBMSG_MAX_PACKED_LENGTH))
            Fail("buffer larger than any dump");
    }
}

}  // namespace

// The program's start-up, before the first input.
[[maybe_unused]] static const bool s_started = rcdrtest::StartUp();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EntryMainWnd wnd;
    SetRcdrMainWndHook(&wnd);
    static const fuzz::ModelSnapshot* defaults = [] {
        ResetWholeModel();
        return new fuzz::ModelSnapshot;
    }();

    CLibMsgReceiver receiver(RcdrModelAreas(), &GetRcvPrmRW());
    Reader in{data, size};
    std::uint32_t running = 0;
    std::uint8_t control = 0;
    while (in.Byte(&control)) {
        const int type = control & 0x7F;
        std::uint32_t offset = running;
        std::uint8_t a2 = 0, a3 = 0, hi = 0, lo = 0;
        if (control & 0x80) {
            if (!in.Byte(&a2) || !in.Byte(&a3))
                break;
            offset = static_cast<std::uint32_t>(a2 & 0x7F) << 7 | (a3 & 0x7F);
        }
        if (!in.Byte(&hi) || !in.Byte(&lo))
            break;
        std::size_t n = (static_cast<std::size_t>(hi) << 8 | lo) % (kMaxPacketData + 1);
        if (n > in.left)
            n = in.left;
        const std::uint8_t* packet = in.p;
        in.p += n;
        in.left -= n;

        // The offset travels in 14 bits: the running offset of a long dump wraps, as on the wire.
        const std::uint32_t address = PackExAddress(UNIT_AREA_DUMP, type, static_cast<int>(offset >> 7 & 0x7F),
                                                    static_cast<int>(offset & 0x7F));
        running = (offset & 0x3FFF) + static_cast<std::uint32_t>(n);
        std::unique_ptr<CLibMsgParserHelm> done = receiver.AddPacket(address, n ? packet : nullptr, static_cast<int>(n));
        if (done) {
            CheckCompleted(*done, type);
            done->Run();
            running = 0;
        } else if (const CLibMsgParserHelm* under = receiver.GetParser()) {
            if (under->GetBuffer() && under->GetType() != type)
                Fail("a packet of another type joined the dump");
        }
    }

    // A new first packet (here one too short for its header) drops whatever was under way.
    receiver.AddPacket(PackExAddress(UNIT_AREA_DUMP, LIBMSG_SYSTEM, 0, 0), nullptr, 0);
    if (receiver.GetParser() && receiver.GetParser()->GetBuffer())
        Fail("a dump left over after a new first packet");

    defaults->Restore();
    return 0;
}
