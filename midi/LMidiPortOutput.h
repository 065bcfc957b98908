// MIDI output ports, the senders behind them, and the System Exclusive send
// buffers that free themselves on the release thread once the driver is done.
#pragma once

#include <atomic>

#include "foundation/LThread.h"
#include "foundation/LVariData.h"
#include "midi/LMidiDevice.h"
#include "midi/LMidiPacket.h"
#include "platform/mmsystem.h"

// A System Exclusive message being built (the body, without F0 and F7).
class LVariDataSysEx : public LVariData {
public:
    LVariDataSysEx() = default;

    // Appends (0 - sum of the bytes from the checksum start) & 0x7F and
    // clears the start; nothing when the start is not inside the data.
    virtual void AppendChecksum();
    // Exactly 16 bytes, each character masked to 7 bits (text of at least 16).
    void AppendText16(LPCSTR text);

    void SetChecksumStart(LONG position) { m_checksumStart = position; }
    // From the current end: the next byte appended is the first one summed.
    void StartChecksum() { m_checksumStart = GetLength(); }
    LONG GetChecksumStart() const { return m_checksumStart; }

protected:
    LONG m_checksumStart = -1;
};

// Sink of outgoing messages; the base drops them.
class LMidiSender {
public:
    virtual ~LMidiSender() = default;
    virtual void SendSysEx(LMidiPacketSysEx& packet) { (void)packet; }
    virtual void Send3(BYTE status, BYTE data1, BYTE data2) { (void)status, (void)data1, (void)data2; }
    virtual void Send2(BYTE status, BYTE data1) { (void)status, (void)data1; }
    virtual void SendShort(DWORD message) { (void)message; }
};

// The null sender of the run: what a closed port sends to.
LMidiSender& GetNullMidiSender();

// Sends to an open system output.
class LMidiSenderToDevice : public LMidiSender {
public:
    LMidiSenderToDevice();
    LMidiSenderToDevice(const LMidiSenderToDevice&) = delete;
    LMidiSenderToDevice& operator=(const LMidiSenderToDevice&) = delete;

    void SendSysEx(LMidiPacketSysEx& packet) override;
    void Send3(BYTE status, BYTE data1, BYTE data2) override;
    void Send2(BYTE status, BYTE data1) override;
    void SendShort(DWORD message) override;
    // Opens the system output with its completions going to the release
    // thread; the system result (0 = success).
    virtual MMRESULT Open(LONG index);

    HMIDIOUT GetOutputHandle() const { return m_hOut; }

protected:
    HMIDIOUT m_hOut = nullptr;
};

// Turns packets into messages for its sender.
class LMidiHandlerToSender : public LMidiHandler {
public:
    virtual LMidiSender& GetSender() { return GetNullMidiSender(); }

    bool OnSysEx(LMidiPacketSysEx& packet) override;
    bool OnBender(const LMidiPacketBender& packet) override;
    bool OnCAF(const LMidiPacketCAF& packet) override;
    bool OnPCHG(const LMidiPacketPCHG& packet) override;
    bool OnCCHG(const LMidiPacketCCHG& packet) override;
    bool OnPAF(const LMidiPacketPAF& packet) override;
    bool OnNoteOn(const LMidiPacketNoteOn& packet) override;
    bool OnNoteOff(const LMidiPacketNoteOff& packet) override;
};

class LMidiPortOutput : public LMidiPort, public LMidiHandlerToSender, public LMidiSenderToDevice {
public:
    LMidiPortOutput();
    ~LMidiPortOutput() override;

    using LMidiSenderToDevice::Open;
    bool Open(LMidiDevice* device) override;
    // Resets the output (the driver hands back every queued buffer) and closes.
    void Close() override;

    // Its own sender while open; the null sender when closed.
    LMidiSender& GetSender() override;
    bool IsOpen() const { return m_hOut != nullptr; }
};

// One message handed to the driver; deletes itself when the driver is done.
class LMidiSysExSendBuffer {
public:
    LMidiSysExSendBuffer();
    LMidiSysExSendBuffer(const LMidiSysExSendBuffer&) = delete;
    LMidiSysExSendBuffer& operator=(const LMidiSysExSendBuffer&) = delete;
    // Only for a buffer that was never sent; a sent one deletes itself.
    virtual ~LMidiSysExSendBuffer();

    // F0, the stream's bytes, F7.
    void Fill(LDataStream& body);

    // On the release thread: waits for the done flag, unprepares, deletes.
    virtual void OnDone();
    // Hands the message to the sender's output. True: it belongs to the
    // driver now. False: it was refused and is already deleted.
    virtual bool Send(LMidiSenderToDevice& sender);

    const LVariData& GetData() const { return m_data; }

    // Send buffers alive now (made and not yet deleted).
    static int GetLiveCount() { return s_live.load(std::memory_order_acquire); }

protected:
    // Unprepares the header; with waitDone, first waits for the done flag.
    void Unprepare(bool waitDone);

    HMIDIOUT m_preparedOn = nullptr;
    MIDIHDR m_header;
    LVariData m_data;

private:
    static std::atomic<int> s_live;
};

// A send whose sender waits until the driver is done with the message.
class LMidiSysExSendBufWithAck : public LMidiSysExSendBuffer {
public:
    void OnDone() override;
    // Must not run on the release thread.
    bool Send(LMidiSenderToDevice& sender) override;

protected:
    HANDLE m_ackEvent = nullptr;
};

// A System Exclusive packet whose send returns only once it has been sent.
class LMidiPacketSysExWaitTx : public LMidiPacketSysEx {
public:
    using LMidiPacketSysEx::LMidiPacketSysEx;
    LMidiSysExSendBuffer* MakeSendBuffer() override;
};

// The one release thread: started with the first output port, runs to exit.
class LThreadExBufferClear : public LThread {
public:
    LThreadExBufferClear() = default;
    ~LThreadExBufferClear() override;

    void OnMomDone(WPARAM handle, LPARAM header);

    DECLARE_THREAD_MESSAGE_MAP()
};

LThreadExBufferClear& GetThreadExBufferClear();
