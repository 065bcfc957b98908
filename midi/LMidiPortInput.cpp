/*
 * Receives MIDI from the system and turns it into packets for handlers. The driver's callback only
 * queues input and wakes the MIDI-in thread, which finds the parser by session number, decodes the
 * queue and calls the handlers. Long messages stay in their driver buffers until that thread has
 * copied them. Close relies on a strict order: stop new input, leave the registry, wait for a
 * running decode, then take the buffers back and close the system port. The port class adds the
 * attachment to a device and keeps those waits outside the device lock.
 */
#include "midi/LMidiPortInput.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The parsers that are open. The MIDI-in thread finds a message's parser
// here by its session, so a message queued before its port closed (or was
// deleted) is dropped without touching the port.
struct ParserRegistry {
    // Guards the list, and is also held while a session number changes or a decode is marked as
    // begun, so looking up a parser and claiming it form one step.
    std::mutex m;
    // Pointers are not owned; a parser is listed from Open until Close.
    std::vector<LMidiParserReal*> parsers;
};

ParserRegistry& Registry()
{
    // Never destroyed: the MIDI-in thread may look a message up after the
    // static destructors have begun.
    static ParserRegistry* registry = new ParserRegistry;
    return *registry;
}

// Incremented before use, so the first session is 1 and 0 can mean not open. Each opening gets a
// new number, which keeps late messages of an earlier opening from matching.
std::atomic<std::uint64_t> g_nextSession{0};

}  // namespace

// ---------------------------------------------------------------- parser

LMidiParser::LMidiParser()
{
    LMidiHandler* null = &GetNullMidiHandler();
    for (auto& h : m_handlers)
        h.store(null, std::memory_order_relaxed);
    m_data.GrowFor(512);
}

LMidiHandler& LMidiParser::GetHandler(int index) const
{
    // An index out of range yields the null handler, so the result can be called unchecked.
    if (index < 0 || index >= HandlerCount)
        return GetNullMidiHandler();
    return *m_handlers[index].load(std::memory_order_acquire);
}

void LMidiParser::SetHandler(LMidiHandler* handler, int index)
{
    if (!handler)
        handler = &GetNullMidiHandler();
    if (index >= HandlerCount)
        return;
    // A negative index selects every slot.
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? HandlerCount - 1 : index;
    for (int i = first; i <= last; ++i) {
        // The outgoing handler is reset before the store; afterwards GetHandler would already
        // return the new one.
        GetHandler(i).ResetChannel(i);
        // Pairs with the acquire in GetHandler: a decoding thread that sees the new pointer also
        // sees what was written to the handler before.
        m_handlers[i].store(handler, std::memory_order_release);
    }
}

void LMidiParser::ResetAllHandlers()
{
    for (int i = 0; i < HandlerCount; ++i)
        GetHandler(i).ResetAllChannels();
}

void LMidiParser::ParseShort(DWORD message)
{
    // The status byte is lowest, then the data bytes. For 0x00403C90 the channel is 0, the kind is
    // 9 & 7 = 1 (note-on), the note is 0x3C = 60 and the velocity is 0x40 = 64.
    m_channel = static_cast<int>(message & 0x0F);
    const int kind = static_cast<int>((message >> 4) & 7);
    int v;
    switch (kind) {
    case 0: v = TakeData2(message); m_step = &LMidiParser::ParseNoteOff; break;
    case 1: v = TakeData2(message); m_step = &LMidiParser::ParseNoteOn; break;
    case 2: v = TakeData2(message); m_step = &LMidiParser::ParsePAF; break;
    case 3: v = TakeData2(message); m_step = &LMidiParser::ParseCCHG; break;
    case 4: v = TakeData1(message); m_step = &LMidiParser::ParsePCHG; break;
    case 5: v = TakeData1(message); m_step = &LMidiParser::ParseCAF; break;
    case 6: v = TakeData2(message); m_step = &LMidiParser::ParseBender; break;
    default: v = TakeNoData(message); m_step = nullptr; break;
    }
    if (v >= 0 && m_step)
        (this->*m_step)(v);
}

int LMidiParser::TakeData2(DWORD message)
{
    // Stores the first data byte and returns the second, so the parse step can pair them through
    // UseLatch.
    m_latched = static_cast<BYTE>((message >> 8) & 0x7F);
    m_hasLatched = true;
    return static_cast<int>((message >> 16) & 0x7F);
}

int LMidiParser::TakeData1(DWORD message)
{
    return static_cast<int>((message >> 8) & 0x7F);
}

int LMidiParser::TakeNoData(DWORD)
{
    // Negative means no value, so ParseShort calls no step for system messages.
    return -1;
}

bool LMidiParser::UseLatch(int v, int& first)
{
    // With nothing latched, the value is kept as the first data byte and the caller must wait for
    // another. After TakeData2 the latch is full, so the step completes at once and empties it for
    // the next message.
    if (!m_hasLatched) {
        m_latched = static_cast<BYTE>(v & 0x7F);
        m_hasLatched = true;
        return false;
    }
    first = m_latched;
    m_hasLatched = false;
    return true;
}

void LMidiParser::ParseNoteOff(int v)
{
    int note;
    // A negative value comes from a note-on with velocity 0. The latch needs a data byte, so 0 is
    // passed, while the packet below still gets -1 and records the velocity as not given.
    if (!UseLatch(v < 0 ? 0 : v, note))
        return;
    LMidiHandler& h = Current();
    // The note count is asked first and may veto the note; the handler then never sees it.
    if (h.GetNoteCount(m_channel).OnNoteOff(note))
        h.OnNoteOff(LMidiPacketNoteOff(m_channel, note, v < 0 ? -1 : LMidiPacket::Clamp(v, 0, 127)));
}

void LMidiParser::ParseNoteOn(int v)
{
    if (v == 0) {
        // Handled before UseLatch, so the latched note is still there for ParseNoteOff.
        ParseNoteOff(-1);
        return;
    }
    int note;
    if (!UseLatch(v, note))
        return;
    LMidiHandler& h = Current();
    if (h.GetNoteCount(m_channel).OnNoteOn(note))
        h.OnNoteOn(LMidiPacketNoteOn(m_channel, note, v));
}

void LMidiParser::ParsePAF(int v)
{
    int note;
    if (UseLatch(v, note))
        Current().OnPAF(LMidiPacketPAF(m_channel, note, v));
}

void LMidiParser::ParseCCHG(int v)
{
    int controller;
    if (UseLatch(v, controller))
        Current().OnCCHG(LMidiPacketCCHG(m_channel, controller, v));
}

void LMidiParser::ParsePCHG(int v)
{
    Current().OnPCHG(LMidiPacketPCHG(m_channel, v));
}

void LMidiParser::ParseCAF(int v)
{
    Current().OnCAF(LMidiPacketCAF(m_channel, v));
}

void LMidiParser::ParseBender(int v)
{
    int lsb;
    // The second byte carries the high seven bits, with 64 as centre. Bytes 0 and 64 give 0, bytes
    // 0 and 0 give -8192, and 127 and 127 give 127 + 63 * 128 = 8191.
    if (UseLatch(v, lsb))
        Current().OnBender(LMidiPacketBender(m_channel, lsb + (v - 64) * 128));
}

// ---------------------------------------------------------------- buffers

LMidiInExBuffer::LMidiInExBuffer()
{
    std::memset(&header, 0, sizeof header);
    std::memset(data, 0, sizeof data);
    header.lpData = data;
    header.dwBufferLength = Size;
    // Leads from the header the driver returns back to this buffer, so the object must stay at its
    // address.
    header.dwUser = reinterpret_cast<DWORD_PTR>(this);
}

// ---------------------------------------------------------------- system input

LMidiParserReal::LMidiParserReal(int bufferCount)
{
    GetThreadMidiIn();   // built first, so it outlives every port
    Registry();
    m_count = bufferCount > 0 ? bufferCount : 0;
    m_buffers = new LMidiInExBuffer*[m_count > 0 ? m_count : 1];
    for (int i = 0; i < m_count; ++i)
        m_buffers[i] = new LMidiInExBuffer;
}

LMidiParserReal::~LMidiParserReal()
{
    // Must come before the deletes, since the driver may hold the buffers until Close has reset
    // the port.
    Close();
    for (int i = 0; i < m_count; ++i)
        delete m_buffers[i];
    delete[] m_buffers;
}

MMRESULT LMidiParserReal::OpenDevice(LONG index)
{
    // A device gone from the system has index -1, which as a UINT would be the MIDI mapper's id.
    if (index < 0)
        return MMSYSERR_BADDEVICEID;
    return midiInOpen(&m_hIn, static_cast<UINT>(index), reinterpret_cast<DWORD_PTR>(&MidiInCallback),
                      reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
}

bool LMidiParserReal::Open(LONG index)
{
    if (OpenDevice(index) != MMSYSERR_NOERROR) {
        // Close takes a null handle to mean that nothing is open.
        m_hIn = nullptr;
        return false;
    }
    m_deviceIndex = index;
    {
        ParserRegistry& r = Registry();
        std::lock_guard<std::mutex> lock(r.m);
        // Set before input starts, so the callback has a valid session to post.
        m_session.store(++g_nextSession, std::memory_order_relaxed);
        r.parsers.push_back(this);
    }
    m_open.store(true, std::memory_order_release);

    // The thread must run before input starts, because HandOff posts to it. A false return from
    // here on leaves the system port open, and the caller has to undo it with Close.
    if (!GetThreadMidiIn().Start())
        return false;

    for (int i = 0; i < m_count; ++i) {
        LMidiInExBuffer* buf = m_buffers[i];
        if (!buf)
            buf = m_buffers[i] = new LMidiInExBuffer;
        // Clears what an earlier opening left behind; a buffer still marked busy would have its
        // first message treated as an overrun.
        buf->busy.store(false, std::memory_order_relaxed);
        buf->recorded.store(0, std::memory_order_relaxed);
        std::atomic_ref<DWORD>(buf->header.dwBytesRecorded).store(0, std::memory_order_relaxed);
        std::atomic_ref<DWORD>(buf->header.dwFlags).store(0, std::memory_order_relaxed);
        if (midiInPrepareHeader(m_hIn, &buf->header, sizeof buf->header) == MMSYSERR_NOERROR)
            midiInAddBuffer(m_hIn, &buf->header, sizeof buf->header);
    }
    return midiInStart(m_hIn) == MMSYSERR_NOERROR;
}

void LMidiParserReal::Close()
{
    ResetAllHandlers();
    if (!m_hIn)
        return;
    // Makes the callback ignore further input and a running decode stop at its next message.
    m_open.store(false, std::memory_order_release);
    m_deviceIndex = -1;
    midiInStop(m_hIn);   // no callback of earlier data runs after this
    {
        // Nothing of this opening is decoded after this.
        ParserRegistry& r = Registry();
        std::lock_guard<std::mutex> lock(r.m);
        r.parsers.erase(std::remove(r.parsers.begin(), r.parsers.end(), this), r.parsers.end());
        m_session.store(0, std::memory_order_relaxed);
    }
    // A decode that found the parser before it left the registry has already set this flag. Close
    // must not be called from a handler run by this parser's own decode, as it would wait for
    // itself.
    while (m_parsing.load(std::memory_order_acquire))
        Sleep(10);
    {
        // No callback runs and nothing decodes: what is still queued is dropped.
        std::lock_guard<std::mutex> lock(m_inputLock);
        m_input.clear();
        // Without this, the first input after reopening would assume a wake-up is pending and post
        // none.
        m_woken = false;
    }
    // The order matters: a buffer cannot be unprepared while the driver still queues it, and
    // midiInClose fails while buffers are outstanding.
    midiInReset(m_hIn);   // returns every buffer; the callback ignores them now
    for (int i = 0; i < m_count; ++i)
        midiInUnprepareHeader(m_hIn, &m_buffers[i]->header, sizeof m_buffers[i]->header);
    Sleep(2);
    midiInClose(m_hIn);
    m_hIn = nullptr;
}

LMidiParserReal* LMidiParserReal::BeginParse(std::uint64_t session)
{
    if (session == 0)
        return nullptr;
    ParserRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m);
    for (LMidiParserReal* p : r.parsers) {
        if (p->m_session.load(std::memory_order_relaxed) == session) {
            // Set under the registry lock: a Close that took the parser out
            // of the registry after this waits for the decode to end.
            p->m_parsing.store(true, std::memory_order_relaxed);
            return p;
        }
    }
    return nullptr;
}

void LMidiParserReal::EndParse()
{
    // Pairs with the acquire in Close, so everything the decode did is finished before Close goes
    // on.
    m_parsing.store(false, std::memory_order_release);
}

void CALLBACK LMidiParserReal::MidiInCallback(HMIDIIN, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR)
{
    auto* parser = reinterpret_cast<LMidiParserReal*>(instance);
    if (!parser || !parser->m_open.load(std::memory_order_acquire))
        return;
    switch (msg) {
    case MIM_DATA:
        parser->HandOff(Input{false, p1});
        break;
    case MIM_LONGDATA: {
        auto* header = reinterpret_cast<MIDIHDR*>(p1);
        // A true result means the buffer was still waiting to be read, so it is not queued a
        // second time.
        if (header && !parser->TakeLongData(header))
            parser->HandOff(Input{true, p1});
        break;
    }
    case MIM_LONGERROR:
        // Without a header: a message found no free buffer and was dropped whole.
        if (p1 == 0) {
            parser->m_dropped.fetch_add(1, std::memory_order_relaxed);
            parser->OnOverrun();
        }
        break;
    default:
        break;
    }
}

void LMidiParserReal::HandOff(Input input)
{
    bool wake;
    {
        std::lock_guard<std::mutex> lock(m_inputLock);
        m_input.push_back(input);
        // Only the first input after the queue ran dry posts a message. Three inputs arriving
        // before the thread runs cause one post, and DecodeQueued then takes all three.
        wake = !m_woken;
        m_woken = true;
    }
    if (!wake)
        return;
    m_handOffs.fetch_add(1, std::memory_order_relaxed);
    const WPARAM session = static_cast<WPARAM>(m_session.load(std::memory_order_relaxed));
    if (!::PostThreadMessage(GetThreadMidiIn().GetRunningThreadId(), input.isLong ? MM_MIM_LONGDATA : MM_MIM_DATA,
                             session, 0)) {
        // The thread has ended (program exit): the next input tries again.
        std::lock_guard<std::mutex> lock(m_inputLock);
        m_woken = false;
    }
}

void LMidiParserReal::DecodeQueued()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_inputLock);
            if (m_input.empty()) {
                // Cleared under the same lock as the empty test, so input arriving just afterwards
                // posts a new wake-up instead of being stranded.
                m_woken = false;
                return;
            }
            // Swapping lets the handlers run without the input lock, so the callback is not held
            // up by them. The batch is empty here because each pass clears it.
            m_batch.swap(m_input);
        }
        for (const Input& in : m_batch) {
            // Close waits for this decode: it ends at the next message.
            if (!m_open.load(std::memory_order_acquire))
                break;
            if (in.isLong)
                ParseSysEx(reinterpret_cast<MIDIHDR*>(in.value));
            else
                ParseShort(static_cast<DWORD>(in.value));
        }
        // Also discards the remainder when the loop stopped early for a Close.
        m_batch.clear();
        if (!m_open.load(std::memory_order_acquire))
            return;   // Close empties the queue
    }
}

bool LMidiParserReal::TakeLongData(MIDIHDR* header)
{
    auto* buf = reinterpret_cast<LMidiInExBuffer*>(header->dwUser);
    // The buffer stays out of the driver's queue until the MIDI-in thread
    // has copied it out, so it is never refilled under the reader.
    const bool was = buf->busy.exchange(true, std::memory_order_acq_rel);
    DWORD n = std::atomic_ref<DWORD>(header->dwBytesRecorded).load(std::memory_order_relaxed);
    // Kept apart from the header, whose own count is set to zero when the buffer goes back to the
    // driver.
    buf->recorded.store(n < m_bufferSize ? n : m_bufferSize, std::memory_order_relaxed);
    if (was) {
        OnOverrun();
        return true;
    }
    return false;
}

void LMidiParserReal::ParseSysEx(MIDIHDR* header)
{
    auto* buf = reinterpret_cast<LMidiInExBuffer*>(header->dwUser);
    DWORD n = buf->recorded.load(std::memory_order_relaxed);
    // The copy below goes into an array of exactly this size.
    if (n > LMidiInExBuffer::Size)
        n = LMidiInExBuffer::Size;
    BYTE bytes[LMidiInExBuffer::Size];
    for (DWORD i = 0; i < n; ++i)
        bytes[i] = static_cast<BYTE>(std::atomic_ref<char>(buf->data[i]).load(std::memory_order_relaxed));

    // Copied out: back to the driver before the handler runs.
    buf->busy.store(false, std::memory_order_release);
    // During a Close the buffer is not queued again, since Close is about to take the buffers
    // back.
    if (m_open.load(std::memory_order_acquire)) {
        std::atomic_ref<DWORD>(header->dwBytesRecorded).store(0, std::memory_order_relaxed);
        std::atomic_ref<DWORD>(header->dwFlags).store(0, std::memory_order_relaxed);
        if (midiInPrepareHeader(m_hIn, header, sizeof *header) == MMSYSERR_NOERROR)
            midiInAddBuffer(m_hIn, header, sizeof *header);
    }

    // A block that does not begin with F0 is dropped. For F0 01 02 F7, n goes from 4 to 3 and size
    // is 2, leaving 01 02; without the F7, n is already 3 and the body is the same.
    if (n > 0 && bytes[0] == 0xF0) {
        if (n > 1 && bytes[n - 1] == 0xF7)
            --n;
        const ULONG size = n - 1;
        LDataStreamTable table;
        // A table of size 0 reads without end; an empty body has no bytes.
        table.SetTable(size ? bytes + 1 : nullptr, size);
        // Packet, stream and bytes live on this stack frame, so a handler must copy what it wants
        // to keep before returning.
        LMidiPacketSysEx packet(table);
        GetHandler(SysExHandler).OnSysEx(packet);
    }
}

// ---------------------------------------------------------------- port

LMidiPortInput::LMidiPortInput(int bufferCount) : LMidiParserReal(bufferCount) {}

LMidiPortInput::~LMidiPortInput()
{
    LMidiPortInput::Close();
}

bool LMidiPortInput::Open(LMidiDevice* device)
{
    // Done before the device lock is taken, because closing waits for the driver and for a decode.
    Close();
    if (!device)
        return false;
    bool opened;
    {
        // The index must not change under a refresh until the system port is open.
        LMidiDeviceLock lock(GetMidiDeviceLock());
        // Attached first, so the device object stays alive while its system port is opened; the
        // Close below undoes this if opening fails.
        LMidiPort::Open(device);
        opened = LMidiParserReal::Open(device->GetIndex());
    }
    if (opened) {
        OnOpened();
        return true;
    }
    Close();
    return false;
}

void LMidiPortInput::Close()
{
    // The waits for the driver and for a decode in progress happen outside
    // the device lock, which handlers may take.
    if (GetInputHandle())
        CheckMidiCloseOutsideDeviceLock();
    for (int i = 0; i < HandlerCount; ++i)
        GetHandler(i).ResetChannel(i);
    ResetAllHandlers();
    // The system port closes before the port detaches, because detaching may delete the device.
    LMidiParserReal::Close();
    {
        LMidiDeviceLock lock(GetMidiDeviceLock());
        LMidiPort::Close();
    }
    // Runs on every Close, even when nothing was open, including the one at the start of Open.
    OnClosed();
}

// ---------------------------------------------------------------- MIDI-in thread

BEGIN_THREAD_MESSAGE_MAP(LThreadMidiIn, LThread)
    ON_THREAD_MESSAGE(MM_MIM_DATA, OnMimData)
    ON_THREAD_MESSAGE(MM_MIM_LONGDATA, OnMimLongData)
    ON_THREAD_MESSAGE(MM_MIM_ERROR, OnMimError)
    ON_THREAD_MESSAGE(MM_MIM_LONGERROR, OnMimError)
END_THREAD_MESSAGE_MAP()

LThreadMidiIn::~LThreadMidiIn()
{
    Stop();
}

void LThreadMidiIn::OnMimData(WPARAM session, LPARAM)
{
    // Null when the port has closed since the message was posted, which is then dropped. A parser
    // returned here must get its EndParse, or its Close would wait forever.
    if (LMidiParserReal* parser = LMidiParserReal::BeginParse(session)) {
        parser->DecodeQueued();
        parser->EndParse();
    }
}

void LThreadMidiIn::OnMimLongData(WPARAM session, LPARAM header)
{
    // The header parameter goes unused, since the queue already holds short and long input in
    // order of arrival.
    OnMimData(session, header);
}

BOOL LThreadMidiIn::OnInitThread()
{
    PlatformYieldBeforeSleeping();
    return TRUE;
}

LThreadMidiIn& GetThreadMidiIn()
{
    static LThreadMidiIn thread;
    return thread;
}
