/*
 * Builds the decoded MIDI messages and supplies the handler that ignores them. The constructors
 * force numbers into their MIDI ranges, so receivers need no range checks of their own, and mark
 * optional values as not given. System Exclusive packets read their body through a stream, which
 * they delete only if they created it. The default handler refuses packets and uses the shared
 * count that lets notes through.
 */
#include "midi/LMidiPacket.h"

// ---------------------------------------------------------------- packets

LMidiPacketNoteOff::LMidiPacketNoteOff(int channel, int note, int velocity) : LMidiPacketNote(channel)
{
    data1 = static_cast<BYTE>(Clamp(note, 0, 127));
    // A velocity of -1 or 255 is stored as 255, meaning not given, while 200 is clamped to 127.
    data2 = (velocity < 0 || velocity == VelocityNone) ? VelocityNone : static_cast<BYTE>(Clamp(velocity, 0, 127));
}

LMidiPacketNoteOn::LMidiPacketNoteOn(int channel, int note, int velocity) : LMidiPacketNote(channel)
{
    data1 = static_cast<BYTE>(Clamp(note, 0, 127));
    // The lower limit is 1 because a MIDI note-on with velocity 0 means note-off.
    data2 = static_cast<BYTE>(Clamp(velocity, 1, 127));
}

LMidiPacketPAF::LMidiPacketPAF(int channel, int note, int pressure) : LMidiPacket(channel)
{
    data1 = static_cast<BYTE>(Clamp(note, 0, 127));
    data2 = static_cast<BYTE>(Clamp(pressure, 0, 127));
}

LMidiPacketCCHG::LMidiPacketCCHG(int channel, int controller, int value) : LMidiPacket(channel)
{
    data1 = static_cast<BYTE>(Clamp(controller, 0, 127));
    data2 = static_cast<BYTE>(Clamp(value, 0, 127));
}

LMidiPacketPCHG::LMidiPacketPCHG(int channel, int program, int bankMSB, int bankLSB) : LMidiPacket(channel)
{
    data1 = static_cast<BYTE>(Clamp(program, 0, 127));
    // Bank bytes out of range are dropped, not clamped: 200 becomes BankNone rather than 127,
    // which would select a real bank.
    data2 = (bankMSB < 0 || bankMSB > 127) ? BankNone : static_cast<BYTE>(bankMSB);
    data3 = (bankLSB < 0 || bankLSB > 127) ? BankNone : static_cast<BYTE>(bankLSB);
}

LMidiPacketCAF::LMidiPacketCAF(int channel, int pressure) : LMidiPacket(channel)
{
    data1 = static_cast<BYTE>(Clamp(pressure, 0, 127));
}

LMidiPacketBender::LMidiPacketBender(int channel, int v) : LMidiPacket(channel)
{
    value = static_cast<SHORT>(Clamp(v, -8192, 8191));
}

// ---------------------------------------------------------------- System Exclusive

LMidiPacketSysEx::LMidiPacketSysEx(LVariData& data)
{
    m_ownedStream = new LDataStreamVariData(data);
    m_stream = m_ownedStream;
}

LMidiPacketSysEx::LMidiPacketSysEx(const void* start, ULONG size)
{
    auto* table = new LDataStreamTable;
    // A table of size 0 would read without end: an empty body has no bytes.
    table->SetTable(size ? start : nullptr, size);
    m_ownedStream = table;
    m_stream = m_ownedStream;
}

LMidiPacketSysEx::~LMidiPacketSysEx()
{
    // Null for a packet over the caller's stream, so that stream survives the packet.
    delete m_ownedStream;
}

// ---------------------------------------------------------------- note counts

LMidiNoteCountOK& GetMidiNoteCountOK()
{
    static LMidiNoteCountOK count;
    return count;
}

LMidiNoteCountNG& GetMidiNoteCountNG()
{
    static LMidiNoteCountNG count;
    return count;
}

// ---------------------------------------------------------------- handlers

void LMidiHandler::ResetChannel(int channel)
{
    // Goes through the virtual GetNoteCount, so a derived handler that returns its own count has
    // that one reset.
    GetNoteCount(channel).Reset();
}

void LMidiHandler::ResetAllChannels()
{
    for (int ch = 0; ch < 16; ++ch)
        ResetChannel(ch);
}

LMidiNoteCount& LMidiHandler::GetNoteCount(int)
{
    return GetMidiNoteCountOK();
}

bool LMidiHandler::OnSysEx(LMidiPacketSysEx&) { return false; }
bool LMidiHandler::OnBender(const LMidiPacketBender&) { return false; }
bool LMidiHandler::OnCAF(const LMidiPacketCAF&) { return false; }
bool LMidiHandler::OnPCHG(const LMidiPacketPCHG&) { return false; }
bool LMidiHandler::OnCCHG(const LMidiPacketCCHG&) { return false; }
bool LMidiHandler::OnPAF(const LMidiPacketPAF&) { return false; }
bool LMidiHandler::OnNoteOn(const LMidiPacketNoteOn&) { return false; }
bool LMidiHandler::OnNoteOff(const LMidiPacketNoteOff&) { return false; }

LMidiHandler& GetNullMidiHandler()
{
    // One shared object stands in for a missing handler, so callers can call through without a
    // null test.
    static LMidiHandler handler;
    return handler;
}
