// MIDI input ports: the driver callback hands everything to the one MIDI-in
// thread, which decodes it and calls the handlers the port's owner installed.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/LThread.h"
#include "foundation/LVariData.h"
#include "midi/LMidiDevice.h"
#include "midi/LMidiPacket.h"
#include "platform/mmsystem.h"

// Decodes short messages for 16 channel handlers; index 16 is the System
// Exclusive handler. Decoding runs on the MIDI-in thread only.
class LMidiParser {
public:
    static constexpr int HandlerCount = 17;
    static constexpr int SysExHandler = 16;

    LMidiParser();
    LMidiParser(const LMidiParser&) = delete;
    LMidiParser& operator=(const LMidiParser&) = delete;
    virtual ~LMidiParser() = default;

    // Index 0-16 installs one handler, a negative index all 17; the replaced
    // handler's channel is reset first. Null installs the null handler.
    // Safe while the port is open, as long as the replaced handler stays
    // valid until messages already being decoded have been handled.
    void SetHandler(LMidiHandler* handler, int index);
    LMidiHandler& GetHandler(int index) const;
    // ResetAllChannels of each of the 17 handlers.
    void ResetAllHandlers();

    // One packed short message (status | data1 << 8 | data2 << 16).
    void ParseShort(DWORD message);

protected:
    using ParseStep = void (LMidiParser::*)(int value);

    int TakeData2(DWORD message);
    int TakeData1(DWORD message);
    int TakeNoData(DWORD message);

    void ParseNoteOff(int v);
    void ParseNoteOn(int v);
    void ParsePAF(int v);
    void ParseCCHG(int v);
    void ParsePCHG(int v);
    void ParseCAF(int v);
    void ParseBender(int v);

    // Latches v when no byte waits; else hands the latched byte back in
    // `first` and clears the latch.
    bool UseLatch(int v, int& first);
    LMidiHandler& Current() const { return GetHandler(m_channel); }

    // Read on the MIDI-in thread, written by the owner: atomic.
    std::atomic<LMidiHandler*> m_handlers[HandlerCount];
    int m_channel = 0;
    BYTE m_latched = 0;
    bool m_hasLatched = false;
    ParseStep m_step = nullptr;
    LVariData m_data;   // kept for message assembly; unused by this program
};

// One System Exclusive input buffer of 512 bytes.
struct LMidiInExBuffer {
    static constexpr DWORD Size = 512;

    LMidiInExBuffer();
    LMidiInExBuffer(const LMidiInExBuffer&) = delete;
    LMidiInExBuffer& operator=(const LMidiInExBuffer&) = delete;

    MIDIHDR header;               // dwUser points back here
    char data[Size];              // the driver refills it through atomic_ref
    std::atomic<DWORD> recorded{0};
    std::atomic<bool> busy{false};   // returned by the driver, not parsed yet
};

// A system input with its buffers. Its own thread never runs: input goes
// through the driver callback and the global MIDI-in thread.
class LMidiParserReal : public LThread, public LMidiParser {
public:
    explicit LMidiParserReal(int bufferCount);
    // Closes first, then frees the buffers.
    ~LMidiParserReal() override;

    // Opens the system input and gives it every buffer; false when it cannot
    // be opened or started (then the caller closes).
    bool Open(LONG index);
    // Waits for a message of this parser being decoded, so never from a
    // handler. Messages still queued for it are dropped by the MIDI-in thread.
    void Close();

    // Hand-offs to the MIDI-in thread since construction: one for each burst
    // of input that found it with nothing queued for this parser.
    unsigned GetHandOffCount() const { return m_handOffs.load(std::memory_order_relaxed); }

    // A message was lost: it found no free buffer (every buffer still waits
    // for the MIDI-in thread) and was dropped whole. Runs on a driver thread.
    virtual void OnOverrun() {}
    // How many messages were dropped that way since construction.
    unsigned GetDroppedCount() const { return m_dropped.load(std::memory_order_relaxed); }
    virtual MMRESULT OpenDevice(LONG index);

    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }
    LONG GetDeviceIndex() const { return m_deviceIndex; }
    int GetBufferCount() const { return m_count; }
    HMIDIIN GetInputHandle() const { return m_hIn; }

    // Driver callback (runs on a driver thread; never touches a handler).
    static void CALLBACK MidiInCallback(HMIDIIN hIn, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2);

protected:
    friend class LThreadMidiIn;

    // One piece of input for the MIDI-in thread: a packed short message, or
    // the header of a returned buffer.
    struct Input {
        bool isLong;
        DWORD_PTR value;
    };

    // In the callback: takes a returned buffer. True when it came back
    // while still busy (it is not queued again then).
    bool TakeLongData(MIDIHDR* header);
    // In the callback: queues input in arrival order; wakes the MIDI-in
    // thread only when nothing was queued before (it takes all of it).
    void HandOff(Input input);
    // On the MIDI-in thread: decodes everything queued, including what
    // arrives meanwhile, until the queue is empty or the port closes.
    void DecodeQueued();
    // On the MIDI-in thread: copies one buffer out, gives it back to the
    // driver and delivers its body.
    void ParseSysEx(MIDIHDR* header);
    // On the MIDI-in thread: the open parser of a session, marked as parsing,
    // or null when that opening has closed since; EndParse clears the mark.
    static LMidiParserReal* BeginParse(std::uint64_t session);
    void EndParse();

    HMIDIIN m_hIn = nullptr;
    std::atomic<bool> m_open{false};
    LONG m_deviceIndex = -1;
    // Set by the MIDI-in thread while it decodes a message of this parser.
    std::atomic<bool> m_parsing{false};
    // Tells messages of this opening from those of an earlier one; 0 when
    // closed. Posted with every message instead of the parser's address.
    std::atomic<std::uint64_t> m_session{0};
    std::atomic<unsigned> m_dropped{0};
    std::atomic<unsigned> m_handOffs{0};
    // Input not decoded yet, under its lock; the MIDI-in thread swaps it with
    // its own batch, so both keep their storage and nothing is allocated per
    // message. Woken: a hand-off is posted and the queue not yet found empty.
    std::mutex m_inputLock;
    std::vector<Input> m_input;
    std::vector<Input> m_batch;   // MIDI-in thread
    bool m_woken = false;
    LMidiInExBuffer** m_buffers = nullptr;
    int m_count = 0;
    DWORD m_bufferSize = LMidiInExBuffer::Size;
};

class LMidiPortInput : public LMidiPort, public LMidiParserReal {
public:
    explicit LMidiPortInput(int bufferCount);
    ~LMidiPortInput() override;

    bool Open(LMidiDevice* device) override;
    void Close() override;
};

// The one MIDI-in thread: started with the first input port, runs to exit.
// A parser posts to it when input arrives with none queued (wParam its
// session); the thread then decodes everything queued for that parser.
class LThreadMidiIn : public LThread {
public:
    LThreadMidiIn() = default;
    ~LThreadMidiIn() override;

    // Either decodes everything queued for the parser of the session.
    void OnMimData(WPARAM session, LPARAM);
    void OnMimLongData(WPARAM session, LPARAM);
    void OnMimError(WPARAM, LPARAM) {}

    // Input comes in bursts: the thread lets the driver finish handing one
    // over before it sleeps.
    BOOL OnInitThread() override;

    DECLARE_THREAD_MESSAGE_MAP()
};

LThreadMidiIn& GetThreadMidiIn();
