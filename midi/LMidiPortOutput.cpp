/*
 * Turns handler packets into MIDI messages for a system output and manages the buffers that carry
 * System Exclusive data. Short messages go from the handler through GetSender straight to
 * midiOutShortMsg. A System Exclusive packet makes a heap buffer that is framed, prepared and
 * queued; its completion arrives as MM_MOM_DONE on one shared release thread, which unprepares and
 * deletes it. That thread must therefore run before an output is opened. While a port has no
 * handle, its messages go to a sender that drops them.
 */
#include "midi/LMidiPortOutput.h"

#include <cstring>

// ---------------------------------------------------------------- messages being built

void LVariDataSysEx::AppendChecksum()
{
    // With no byte after the start there is nothing to sum, and the start stays set for a later
    // call.
    if (m_checksumStart < 0 || m_checksumStart >= m_length)
        return;
    unsigned sum = 0;
    for (LONG i = m_checksumStart; i < m_length; ++i)
        sum += m_data[i];
    // Makes the low 7 bits of the summed bytes plus checksum zero: 0x40, 0x00, 0x7F sum to 0xBF,
    // so 0x41 is appended and the total is 0x100.
    AppendByte(static_cast<BYTE>((0u - sum) & 0x7F));
    m_checksumStart = -1;
}

// Null text gives 16 blanks and longer text is cut; "AB" becomes 0x41, 0x42 and fourteen 0x20.
void LVariDataSysEx::AppendText16(LPCSTR text)
{
    BYTE bytes[16] = {};
    // Stops at the terminator of a shorter text (blanks the rest).
    bool ended = !text;
    for (int i = 0; i < 16; ++i) {
        if (!ended && text[i] == 0)
            ended = true;
        bytes[i] = ended ? 0x20 : static_cast<BYTE>(text[i] & 0x7F);
    }
    AppendBytes(bytes, 16);
}

// ---------------------------------------------------------------- senders

LMidiSender& GetNullMidiSender()
{
    static LMidiSender sender;
    return sender;
}

LMidiSenderToDevice::LMidiSenderToDevice()
{
    GetThreadExBufferClear();   // built first, so it outlives every port
}

void LMidiSenderToDevice::SendSysEx(LMidiPacketSysEx& packet)
{
    // The packet picks the buffer kind, so an LMidiPacketSysExWaitTx blocks here until completion.
    // Send takes ownership whatever it returns, so the pointer must not be used afterwards.
    if (LMidiSysExSendBuffer* buffer = packet.MakeSendBuffer())
        buffer->Send(*this);
}

void LMidiSenderToDevice::Send3(BYTE status, BYTE data1, BYTE data2)
{
    // Note on 0x90, 60, 100 is packed as 0x00643C90, with the status in the lowest byte.
    midiOutShortMsg(m_hOut, DWORD(status) | DWORD(data1) << 8 | DWORD(data2) << 16);
}

void LMidiSenderToDevice::Send2(BYTE status, BYTE data1)
{
    midiOutShortMsg(m_hOut, DWORD(status) | DWORD(data1) << 8);
}

void LMidiSenderToDevice::SendShort(DWORD message)
{
    midiOutShortMsg(m_hOut, message);
}

MMRESULT LMidiSenderToDevice::Open(LONG index)
{
    LThreadExBufferClear& release = GetThreadExBufferClear();
    // midiOutOpen needs the id of a running thread to post completions to, so the release thread
    // starts first.
    if (!release.Start())
        return MMSYSERR_NOMEM;
    // Cast to UINT, -1 would select the MIDI mapper instead of failing.
    if (index < 0)
        return MMSYSERR_BADDEVICEID;
    HMIDIOUT h = nullptr;
    const MMRESULT res = midiOutOpen(&h, static_cast<UINT>(index), release.GetRunningThreadId(), 0, CALLBACK_THREAD);
    if (res == MMSYSERR_NOERROR)
        m_hOut = h;
    return res;
}

// ---------------------------------------------------------------- handler to sender

bool LMidiHandlerToSender::OnSysEx(LMidiPacketSysEx& packet)
{
    GetSender().SendSysEx(packet);
    return true;
}

bool LMidiHandlerToSender::OnBender(const LMidiPacketBender& packet)
{
    // The value is signed with its centre at 0; adding 8192 shifts it to 0-16383. The low 7 bits
    // need no shift, as 8192 is a multiple of 128. So 0 sends 0x00, 0x40; -8192 sends 0x00, 0x00;
    // 8191 sends 0x7F, 0x7F.
    const int v = packet.GetValue();
    GetSender().Send3(static_cast<BYTE>(0xE0 | packet.GetChannel()), static_cast<BYTE>(v & 0x7F),
                      static_cast<BYTE>(((v + 8192) >> 7) & 0x7F));
    return true;
}

bool LMidiHandlerToSender::OnCAF(const LMidiPacketCAF& packet)
{
    GetSender().Send2(static_cast<BYTE>(0xD0 | packet.GetChannel()), packet.GetPressure());
    return true;
}

bool LMidiHandlerToSender::OnPCHG(const LMidiPacketPCHG& packet)
{
    // A bank byte of 128 or more means none is sent. The bank controllers must precede the program
    // change, because a receiver applies the bank only when that arrives.
    if (packet.GetBankMSB() < 128)
        OnCCHG(LMidiPacketCCHG(packet.GetChannel(), 0, packet.GetBankMSB()));
    if (packet.GetBankLSB() < 128)
        OnCCHG(LMidiPacketCCHG(packet.GetChannel(), 32, packet.GetBankLSB()));
    GetSender().Send2(static_cast<BYTE>(0xC0 | packet.GetChannel()), packet.GetProgram());
    return true;
}

bool LMidiHandlerToSender::OnCCHG(const LMidiPacketCCHG& packet)
{
    GetSender().Send3(static_cast<BYTE>(0xB0 | packet.GetChannel()), packet.GetController(), packet.GetValue());
    return true;
}

bool LMidiHandlerToSender::OnPAF(const LMidiPacketPAF& packet)
{
    GetSender().Send3(static_cast<BYTE>(0xA0 | packet.GetChannel()), packet.GetNote(), packet.GetPressure());
    return true;
}

bool LMidiHandlerToSender::OnNoteOn(const LMidiPacketNoteOn& packet)
{
    GetSender().Send3(static_cast<BYTE>(0x90 | packet.GetChannel()), packet.GetNote(), packet.GetVelocity());
    return true;
}

bool LMidiHandlerToSender::OnNoteOff(const LMidiPacketNoteOff& packet)
{
    // A velocity of 128 or more selects the other standard form of note off, a note on with
    // velocity 0.
    if (packet.GetVelocity() < 128)
        GetSender().Send3(static_cast<BYTE>(0x80 | packet.GetChannel()), packet.GetNote(), packet.GetVelocity());
    else
        GetSender().Send3(static_cast<BYTE>(0x90 | packet.GetChannel()), packet.GetNote(), 0);
    return true;
}

// ---------------------------------------------------------------- port

LMidiPortOutput::LMidiPortOutput() = default;

LMidiPortOutput::~LMidiPortOutput()
{
    LMidiPortOutput::Close();
}

bool LMidiPortOutput::Open(LMidiDevice* device)
{
    Close();
    if (!device)
        return false;
    bool opened;
    {
        // The lock covers only the opening itself; it is released before OnOpened, and before the
        // Close on failure, which takes it again.
        LMidiDeviceLock lock(GetMidiDeviceLock());
        LMidiPort::Open(device);
        opened = LMidiSenderToDevice::Open(device->GetIndex()) == MMSYSERR_NOERROR;
    }
    if (opened) {
        OnOpened();
        return true;
    }
    // Undoes LMidiPort::Open; with no handle set, the system calls in Close are skipped.
    Close();
    return false;
}

void LMidiPortOutput::Close()
{
    // The reset waits for the message being sent (a virtual device may take
    // the device lock in it): outside the lock.
    if (m_hOut)
        CheckMidiCloseOutsideDeviceLock();
    // Runs while the handle is still set, so whatever it sends through GetSender still reaches the
    // device.
    ResetAllChannels();
    if (m_hOut) {
        // midiOutClose refuses while buffers are still queued, so the reset has to come first.
        midiOutReset(m_hOut);   // every queued buffer completes before this returns
        midiOutClose(m_hOut);
        m_hOut = nullptr;
    }
    {
        LMidiDeviceLock lock(GetMidiDeviceLock());
        LMidiPort::Close();
    }
    OnClosed();
}

LMidiSender& LMidiPortOutput::GetSender()
{
    if (m_hOut)
        return static_cast<LMidiSenderToDevice&>(*this);
    return GetNullMidiSender();
}

// ---------------------------------------------------------------- send buffers

std::atomic<int> LMidiSysExSendBuffer::s_live{0};

LMidiSysExSendBuffer::LMidiSysExSendBuffer()
{
    std::memset(&m_header, 0, sizeof m_header);
    s_live.fetch_add(1, std::memory_order_relaxed);
}

LMidiSysExSendBuffer::~LMidiSysExSendBuffer()
{
    // Pairs with the acquire load in GetLiveCount.
    s_live.fetch_sub(1, std::memory_order_release);
}

void LMidiSysExSendBuffer::Fill(LDataStream& body)
{
    m_data.SetLength(0);
    const ULONG size = body.GetSize();
    // Room for the body plus the two framing bytes: 8 bytes need 10.
    m_data.GrowFor(size + 2);
    m_data.AppendByte(0xF0);
    m_data.AppendStream(body);
    m_data.AppendByte(0xF7);
}

void LMidiSysExSendBuffer::Unprepare(bool waitDone)
{
    // A null handle means the header is not prepared, which makes repeated calls harmless.
    if (!m_preparedOn)
        return;
    if (waitDone) {
        // The driver completes every accepted buffer.
        while ((std::atomic_ref<DWORD>(m_header.dwFlags).load(std::memory_order_acquire) & MHDR_DONE) == 0)
            Sleep(1);
    }
    midiOutUnprepareHeader(m_preparedOn, &m_header, sizeof m_header);
    m_preparedOn = nullptr;
}

bool LMidiSysExSendBuffer::Send(LMidiSenderToDevice& sender)
{
    const HMIDIOUT h = sender.GetOutputHandle();
    // If this buffer was sent before, the driver must finish with the header before it is cleared
    // below.
    Unprepare(true);
    std::memset(&m_header, 0, sizeof m_header);
    m_header.lpData = reinterpret_cast<LPSTR>(m_data.GetData());
    m_header.dwBufferLength = static_cast<DWORD>(m_data.GetLength());
    // OnMomDone gets only the header and finds the buffer through this field.
    m_header.dwUser = reinterpret_cast<DWORD_PTR>(this);
    if (midiOutPrepareHeader(h, &m_header, sizeof m_header) != MMSYSERR_NOERROR) {
        delete this;
        return false;
    }
    // Set before the message is queued, because the release thread may run OnDone before
    // midiOutLongMsg returns and needs the handle to unprepare.
    m_preparedOn = h;
    if (midiOutLongMsg(h, &m_header, sizeof m_header) == MMSYSERR_NOERROR)
        return true;   // the release thread deletes it; not touched from here on
    // Refused: the driver never completes it, so there is no done flag to wait for.
    Unprepare(false);
    delete this;
    return false;
}

void LMidiSysExSendBuffer::OnDone()
{
    Unprepare(true);
    delete this;
}

void LMidiSysExSendBufWithAck::OnDone()
{
    // Signals first, since the base call deletes this object. The woken sender may close the event
    // at once, so it is not touched again here.
    if (m_ackEvent)
        SetEvent(m_ackEvent);
    LMidiSysExSendBuffer::OnDone();
}

bool LMidiSysExSendBufWithAck::Send(LMidiSenderToDevice& sender)
{
    // Created and stored before sending, as completion can come before Send returns; an auto-reset
    // event keeps that early signal. If creation fails, the message is sent without waiting.
    const HANDLE ack = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_ackEvent = ack;
    // After this the buffer may be gone: only the local event is used.
    const bool sent = LMidiSysExSendBuffer::Send(sender);
    if (ack) {
        // A refused message never reaches OnDone, so waiting for it would hang. OnDone runs on the
        // release thread, which is why that thread cannot wait here.
        if (sent)
            WaitForSingleObject(ack, INFINITE);
        CloseHandle(ack);
    }
    return sent;
}

LMidiSysExSendBuffer* LMidiPacketSysEx::MakeSendBuffer()
{
    auto* buffer = new LMidiSysExSendBuffer;
    buffer->Fill(*m_stream);
    return buffer;
}

LMidiSysExSendBuffer* LMidiPacketSysExWaitTx::MakeSendBuffer()
{
    auto* buffer = new LMidiSysExSendBufWithAck;
    buffer->Fill(*m_stream);
    return buffer;
}

// ---------------------------------------------------------------- release thread

BEGIN_THREAD_MESSAGE_MAP(LThreadExBufferClear, LThread)
    ON_THREAD_MESSAGE(MM_MOM_DONE, OnMomDone)
END_THREAD_MESSAGE_MAP()

LThreadExBufferClear::~LThreadExBufferClear()
{
    Stop();
}

void LThreadExBufferClear::OnMomDone(WPARAM, LPARAM header)
{
    auto* hdr = reinterpret_cast<MIDIHDR*>(header);
    if (!hdr)
        return;
    // The virtual call lets a buffer with an acknowledgement wake its sender before it is deleted.
    if (auto* buffer = reinterpret_cast<LMidiSysExSendBuffer*>(hdr->dwUser))
        buffer->OnDone();
}

LThreadExBufferClear& GetThreadExBufferClear()
{
    static LThreadExBufferClear thread;
    return thread;
}
