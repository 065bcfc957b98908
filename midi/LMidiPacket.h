// Decoded MIDI messages, the note bookkeeping and the handler interface that
// both the input side and the output side speak.
#pragma once

#include "foundation/LDataStream.h"
#include "foundation/LVariData.h"
#include "platform/windef.h"

class LMidiSysExSendBuffer;

// ---------------------------------------------------------------- packets

class LMidiPacket {
public:
    explicit LMidiPacket(int channel) : m_channel(static_cast<BYTE>(Clamp(channel, 0, 15))) {}
    virtual ~LMidiPacket() = default;

    BYTE GetChannel() const { return m_channel; }

    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

protected:
    BYTE m_channel;
};

// Data parts: plain records without virtual operations.
class LMidiPacketPrm {
public:
    BYTE data1 = 0;
    BYTE data2 = 0;
    BYTE data3 = 0;
};

class LMidiPacketPrmNote : public LMidiPacketPrm {
public:
    static constexpr BYTE VelocityNone = 255;   // a note-off without velocity
    BYTE GetNote() const { return data1; }
    BYTE GetVelocity() const { return data2; }
};

class LMidiPacketPrmPAF : public LMidiPacketPrm {
public:
    BYTE GetNote() const { return data1; }
    BYTE GetPressure() const { return data2; }
};

class LMidiPacketPrmCCHG : public LMidiPacketPrm {
public:
    BYTE GetController() const { return data1; }
    BYTE GetValue() const { return data2; }
};

class LMidiPacketPrmPCHG : public LMidiPacketPrm {
public:
    static constexpr BYTE BankNone = 255;
    BYTE GetProgram() const { return data1; }
    BYTE GetBankMSB() const { return data2; }
    BYTE GetBankLSB() const { return data3; }
};

class LMidiPacketPrmCAF : public LMidiPacketPrm {
public:
    BYTE GetPressure() const { return data1; }
};

class LMidiPacketPrmBender : public LMidiPacketPrm {
public:
    SHORT GetValue() const { return value; }
    SHORT value = 0;   // -8192 .. 8191
};

class LMidiPacketNote : public LMidiPacket {
public:
    using LMidiPacket::LMidiPacket;
};

class LMidiPacketNoteOff : public LMidiPacketNote, public LMidiPacketPrmNote {
public:
    // A negative velocity or VelocityNone: not given.
    LMidiPacketNoteOff(int channel, int note, int velocity = -1);
};

class LMidiPacketNoteOn : public LMidiPacketNote, public LMidiPacketPrmNote {
public:
    LMidiPacketNoteOn(int channel, int note, int velocity);
};

class LMidiPacketPAF : public LMidiPacket, public LMidiPacketPrmPAF {
public:
    LMidiPacketPAF(int channel, int note, int pressure);
};

class LMidiPacketCCHG : public LMidiPacket, public LMidiPacketPrmCCHG {
public:
    LMidiPacketCCHG(int channel, int controller, int value);
};

class LMidiPacketPCHG : public LMidiPacket, public LMidiPacketPrmPCHG {
public:
    // Bank bytes outside 0-127 are not given (BankNone).
    LMidiPacketPCHG(int channel, int program, int bankMSB = -1, int bankLSB = -1);
};

class LMidiPacketCAF : public LMidiPacket, public LMidiPacketPrmCAF {
public:
    LMidiPacketCAF(int channel, int pressure);
};

class LMidiPacketBender : public LMidiPacket, public LMidiPacketPrmBender {
public:
    LMidiPacketBender(int channel, int value);
};

// A System Exclusive body without its F0 and F7, read through a stream.
class LMidiPacketSysEx {
public:
    // Over a message being built (owns a stream on it; the data is not owned).
    explicit LMidiPacketSysEx(LVariData& data);
    // Over a block of memory (owns a table stream on it).
    LMidiPacketSysEx(const void* start, ULONG size);
    // Over a stream the caller keeps.
    explicit LMidiPacketSysEx(LDataStream& stream) : m_stream(&stream) {}
    LMidiPacketSysEx(const LMidiPacketSysEx&) = delete;
    LMidiPacketSysEx& operator=(const LMidiPacketSysEx&) = delete;
    virtual ~LMidiPacketSysEx();

    // A new send buffer holding F0, the body and F7 (null when none can be made).
    virtual LMidiSysExSendBuffer* MakeSendBuffer();

    LDataStream& GetStream() { return *m_stream; }

protected:
    LDataStream* m_stream;
    LDataStream* m_ownedStream = nullptr;
};

// ---------------------------------------------------------------- note counts

class LMidiNoteCount {
public:
    virtual ~LMidiNoteCount() = default;
    virtual bool OnNoteOn(int note) = 0;
    virtual bool OnNoteOff(int note) = 0;
    virtual void Reset() = 0;
};

// Lets every note through.
class LMidiNoteCountOK : public LMidiNoteCount {
public:
    bool OnNoteOn(int) override { return true; }
    bool OnNoteOff(int) override { return true; }
    void Reset() override {}
};

// Stops every note.
class LMidiNoteCountNG : public LMidiNoteCount {
public:
    bool OnNoteOn(int) override { return false; }
    bool OnNoteOff(int) override { return false; }
    void Reset() override {}
};

LMidiNoteCountOK& GetMidiNoteCountOK();
LMidiNoteCountNG& GetMidiNoteCountNG();

// ---------------------------------------------------------------- handlers

// Receiver of packets; the base drops everything (false: not taken).
class LMidiHandler {
public:
    LMidiHandler() = default;
    LMidiHandler(const LMidiHandler&) = default;
    LMidiHandler& operator=(const LMidiHandler&) = default;
    virtual ~LMidiHandler() = default;

    virtual void OnReserved(int) {}
    virtual void ResetChannel(int channel);
    virtual void ResetAllChannels();
    virtual LMidiNoteCount& GetNoteCount(int channel);
    virtual bool OnSysEx(LMidiPacketSysEx& packet);
    virtual bool OnBender(const LMidiPacketBender& packet);
    virtual bool OnCAF(const LMidiPacketCAF& packet);
    virtual bool OnPCHG(const LMidiPacketPCHG& packet);
    virtual bool OnCCHG(const LMidiPacketCCHG& packet);
    virtual bool OnPAF(const LMidiPacketPAF& packet);
    virtual bool OnNoteOn(const LMidiPacketNoteOn& packet);
    virtual bool OnNoteOff(const LMidiPacketNoteOff& packet);
};

// The null handler of the run: installed wherever no handler is.
LMidiHandler& GetNullMidiHandler();
