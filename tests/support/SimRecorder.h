// A simulated Ostrel: the unit's side of the System Exclusive conversation.
//
// SimRecorder is the protocol core. It takes each whole message the program
// sends (F0 .. F7, or a short message), answers through a send callback the
// way the unit does, and logs everything it received for byte-exact
// assertions. It holds the unit's parameter areas 0-7 as plain bytes laid
// out by the unit's address map (SimAddressMap.h).
//
// Replies are queued and sent in order by whichever caller gets to flush
// first, outside the lock, so the send callback may block or call back into
// the simulator; the messages of one answer (a whole dump, say) are queued
// together and never interleave with another answer.
//
// Like the unit, it keeps an edit flag (system-temporary block 28): a data
// set it takes to the project, song, track or marker areas marks the current
// project changed; a save, a load or a create (SimLists, SimUnitState)
// clears it. Each change of the flag is reported as a data set.
//
// Extending it: derive and override the On* hooks. Hooks run on the
// receiving thread with the simulator's lock held; inside them use only the
// protected Queue* helpers and MemoryAt (public methods also work, but
// their sends are deferred until the received message has been handled).
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using SimBytes = std::vector<uint8_t>;

// "F0 7E 7F 06 01 F7" -> bytes; and back, upper-case, blank-separated.
SimBytes SimHex(std::string_view text);
std::string SimHexString(const SimBytes& bytes);
// (0 - sum) & 7F over [first, last).
uint8_t SimChecksum(const uint8_t* first, const uint8_t* last);

enum class SimMsgKind {
    IdentityRequest,  // 7E dev 06 01
    UnitNameRequest,  // request for 7 bytes at 70 00 00 48
    BlockRequest,     // request to a parameter area 00-07
    LibraryRequest,   // request to 20 type 00 00 idx
    ProjectControl,   // request to 09 00 code 00
    ParameterSet,     // data set to a parameter area 00-07
    RemoteMode,       // data set to 08 00 00 00
    TransportRequest, // data set to 09 10 00 00
    Mmc,              // 7F dev 06 ...
    OtherMaker,       // any other message of the maker for this unit
    BadChecksum,      // maker message whose checksum does not add up (ignored)
    OtherDevice,      // addressed to another device or model (ignored)
    Other,            // anything else (short messages included)
};

struct SimMessage {
    SimBytes bytes; // as received, F0 and F7 included
    SimMsgKind kind = SimMsgKind::Other;
};

// Faults of the dumps the unit sends.
enum class SimDumpFault {
    None,
    OutOfOrder,        // packets 1 and 2 change places (0 and 1 when there are only two)
    ShortFirstPacket,  // the first packet stops after 12 bytes of its header
    MisalignedPacket,  // the first packet ends 3 bytes short of a group boundary
    MissingLastPacket, // the last packet is never sent
    ShortStream,       // the dump announces and carries only shortStreamBytes values' bytes
    Overlong,          // the packets carry 7 more payload bytes than the header announces
    OversizedPacket,   // the whole dump in one packet, whatever its size
    UnknownType,       // the packets carry unknownDumpType instead of the requested type
    NoData,            // the header says the dump carries no data
};

// Faults of the message bodies the unit sends (every outgoing message).
enum class SimMalformed {
    None,
    DropLastByte, // the last body byte (a data set's checksum) is missing
    ExtraByte,    // a 00 byte is added before F7
    NoEndByte,    // F7 is missing
};

struct SimFaults {
    bool silent = false;          // answers nothing at all
    bool foreignIdentity = false; // answers the identity request as another maker's device, nothing else
    bool noNameReply = false;     // answers the identity request but not the unit-name request
    uint32_t replyDelayMs = 0;    // replies are held this long by the simulator's clock
    SimDumpFault dumpFault = SimDumpFault::None;
    uint8_t unknownDumpType = 0x1F;
    int shortStreamBytes = 20;
    SimMalformed malformed = SimMalformed::None;
    // Applied last to every outgoing message, when set.
    std::function<void(SimBytes&)> mangle;
};

class SimRecorder;

// ---- extensions ----
// A simulated part of the unit kept in its own file (lists, transport, meters,
// ...). An attached extension sees each request after the unit's own hook, on
// the receiving thread with the unit's lock held, and answers only through the
// Queue helpers below (sent once the received message has been handled).
class SimRecorderExt {
public:
    virtual ~SimRecorderExt() = default;
    // True when it answered; the first extension that answers ends the search.
    virtual bool OnLibraryRequest(SimRecorder& unit, uint8_t type, uint16_t index) { (void)unit, (void)type, (void)index; return false; }
    virtual void OnProjectControl(SimRecorder& unit, uint8_t code, const uint8_t* operands, size_t n) { (void)unit, (void)code, (void)operands, (void)n; }
    virtual void OnTransportRequest(SimRecorder& unit, const uint8_t* data, size_t n) { (void)unit, (void)data, (void)n; }
    virtual void OnMmc(SimRecorder& unit, const uint8_t* body, size_t n) { (void)unit, (void)body, (void)n; }
    virtual void OnParameterSet(SimRecorder& unit, int area, int index, int position, size_t n) { (void)unit, (void)area, (void)index, (void)position, (void)n; }

protected:
    // The unit's lock held by the caller.
    static void QueueMessage(SimRecorder& unit, SimBytes message);
    static void QueueDataSet(SimRecorder& unit, uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, const uint8_t* data, size_t n);
    static void QueueParameters(SimRecorder& unit, int area, int index, int position, int n);
    static void QueueDump(SimRecorder& unit, uint8_t type, uint16_t number, SimBytes payload);
    // The edit flag set or cleared, reported when it changes.
    static void SetUnitEdited(SimRecorder& unit, bool edited);
    static uint8_t* MemoryAt(SimRecorder& unit, int area, int index, int position);
    static std::recursive_mutex& Mutex(SimRecorder& unit);
};

class SimRecorder {
public:
    using SendFn = std::function<void(const SimBytes&)>;
    using ClockFn = std::function<uint32_t()>;

    static constexpr uint8_t kDefaultDeviceId = 0x10;

    SimRecorder();
    virtual ~SimRecorder();
    SimRecorder(const SimRecorder&) = delete;
    SimRecorder& operator=(const SimRecorder&) = delete;

    // Where the replies go. Set before messages flow.
    void SetSender(SendFn send);
    // Millisecond clock for late replies; without one the simulator keeps a
    // manual clock that only AdvanceClock moves.
    void SetClock(ClockFn clock);

    // Identity.
    void SetDeviceId(uint8_t id);
    uint8_t DeviceId() const;
    void SetUnitName(std::string_view name); // padded with blanks / cut to 7
    std::string UnitName() const;
    void SetRevision(const std::array<uint8_t, 4>& revision);

    void SetFaults(const SimFaults& faults);
    SimFaults Faults() const;
    // While unplugged the unit neither hears nor says anything; held replies are lost.
    void SetUnplugged(bool unplugged);
    bool IsUnplugged() const;
    // Groups of 8 packed bytes per dump packet (clamped to what fits 512 bytes).
    void SetDumpGroups(int firstPacket, int laterPackets);
    // Extensions, in the order they see the requests; the extension must outlive its attachment.
    void AddExtension(SimRecorderExt* ext);
    void RemoveExtension(SimRecorderExt* ext);

    // One whole message from the program.
    void Receive(const uint8_t* data, size_t n);
    void Receive(const SimBytes& message) { Receive(message.data(), message.size()); }

    // What the unit received, in order.
    std::vector<SimMessage> Received() const;
    std::vector<SimMessage> ReceivedOf(SimMsgKind kind) const;
    size_t ReceivedCount() const;
    void ClearReceived();
    // What the unit sent, in order, as it went out (faults applied).
    std::vector<SimBytes> Sent() const;
    void ClearSent();
    // Bounded waits for other threads' traffic; false on time-out.
    bool WaitReceived(size_t count, uint32_t timeoutMs) const;
    bool WaitIdle(uint32_t timeoutMs) const;

    // Parameter memory (area 0-7, index = track / marker / 0, position).
    // Bytes outside the address map read as 0 and are not written.
    SimBytes Bytes(int area, int index, int position, int n) const;
    void SetBytes(int area, int index, int position, const SimBytes& bytes);
    // The decoded value of the field that starts at position (0 when none).
    int32_t Value(int area, int index, int position) const;
    // Encodes v into the field that starts at position; false when none.
    bool SetValue(int area, int index, int position, int32_t v);
    // count one-byte characters from position, blank-padded.
    void SetText(int area, int index, int position, std::string_view text, int count);
    std::string Text(int area, int index, int position, int count) const;
    // The unit's power-on contents.
    void ResetMemory();
    bool RemoteMode() const;
    // The current project's edit flag; set here as by an edit on the unit's
    // own panel, cleared as by a save; reported when it changes.
    void SetEdited(bool edited);
    bool Edited() const;

    // The unit speaking on its own.
    void SendMessage(const SimBytes& message);
    void SendDataSet(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, const SimBytes& data);
    // Data sets carrying positions [position, position + n) of an area, as for a block request.
    void SendParameters(int area, int index, int position, int n);
    // A system (10), project (11) or song (14) dump of the current memory.
    void SendDump(uint8_t type, uint16_t number = 0);
    // A dump of the given value stream (list entries and the like).
    void SendDumpPayload(uint8_t type, uint16_t number, const SimBytes& payload);

    // Late replies.
    void AdvanceClock(uint32_t ms); // manual clock only; then releases what is due
    void ReleaseDue();
    void ReleaseAll();
    size_t HeldCount() const;
    // Due times of the held replies, on the clock of SetClock.
    std::vector<uint32_t> HeldDueTimes() const;

protected:
    // Library request; returns whether it was answered. The base sends the
    // system, project and song dumps.
    virtual bool OnLibraryRequest(uint8_t type, uint16_t index);
    // Data set to 09 10 00 00: data[0] is the request code.
    virtual void OnTransportRequest(const uint8_t* data, size_t n) { (void)data, (void)n; }
    // Request to 09 00 code 00 with its operands.
    virtual void OnProjectControl(uint8_t code, const uint8_t* operands, size_t n) { (void)code, (void)operands, (void)n; }
    // 7F dev 06 ...: the whole body.
    virtual void OnMmc(const uint8_t* body, size_t n) { (void)body, (void)n; }
    virtual void OnRemoteMode(bool on) { (void)on; }
    // After a parameter data set was stored (and its echo queued).
    virtual void OnParameterSet(int area, int index, int position, size_t n) { (void)area, (void)index, (void)position, (void)n; }
    // A maker message for this unit that nothing above took.
    virtual void OnOtherMaker(const uint8_t* body, size_t n) { (void)body, (void)n; }

    // Lock held by the caller (hooks): queue replies.
    void QueueMessage(SimBytes message);
    void QueueDataSet(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, const uint8_t* data, size_t n);
    void QueueParameters(int area, int index, int position, int n);
    void QueueDump(uint8_t type, uint16_t number, SimBytes payload);
    SimBytes DumpPayloadLocked(uint8_t type) const;
    void SetEditedLocked(bool edited);
    // nullptr outside the address map.
    uint8_t* MemoryAt(int area, int index, int position);
    const uint8_t* MemoryAt(int area, int index, int position) const;
    uint32_t NowLocked() const;

    mutable std::recursive_mutex m_mutex;

private:
    friend class SimRecorderExt;
    std::vector<SimRecorderExt*> m_extensions;

private:
    struct Held {
        uint32_t due;
        SimBytes message;
    };

    SimMsgKind Classify(const uint8_t* body, size_t n, bool framed) const;
    void Dispatch(const uint8_t* body, size_t n, SimMsgKind kind);
    void HandleRequest(const uint8_t* body, size_t n);
    void HandleDataSet(const uint8_t* body, size_t n);
    void QueueIdentityReply();
    void QueueUnitName();
    void ReleaseDueLocked(bool all);
    void Flush();

    SendFn m_send;
    ClockFn m_clock;
    uint32_t m_manualNow = 0;

    uint8_t m_deviceId = kDefaultDeviceId;
    std::array<uint8_t, 7> m_name{};
    std::array<uint8_t, 4> m_revision{0x00, 0x01, 0x00, 0x00};
    SimFaults m_faults;
    bool m_unplugged = false;
    bool m_remote = false;
    int m_firstGroups;
    int m_laterGroups;

    std::array<SimBytes, 8> m_memory;

    std::vector<SimMessage> m_received;
    std::vector<SimBytes> m_sent;
    std::deque<SimBytes> m_out;
    std::vector<Held> m_held;
    bool m_flushing = false;
    mutable std::condition_variable_any m_cv;
};
