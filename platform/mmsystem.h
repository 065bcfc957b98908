// MIDI ports shaped like winmm's, over the ALSA sequencer and in-process
// virtual devices (platform/virtual_midi.h).
//
// Device indexes are positions in the current device lists; they shift when
// devices come and go, so a device is identified by its name (szPname).
// Handles are checked ids, never pointers: a call on a closed handle fails
// with MMSYSERR_INVALHANDLE and touches nothing.
//
// Header flags and shared bytes. The layer reads and writes MIDIHDR::dwFlags
// and dwBytesRecorded only through std::atomic_ref, and while an input header
// is queued it stores the received bytes into lpData with relaxed
// std::atomic_ref<char> stores. When a header is returned, dwBytesRecorded
// and the bytes are written first, then MHDR_DONE is set with release order,
// then the completion is delivered (callback or posted message). A reader that
// loads dwFlags with acquire order and sees MHDR_DONE also sees the bytes;
// a reader that may overlap a refill (a re-queued input buffer) reads the bytes
// through std::atomic_ref<char> too.
#pragma once

#include "platform/mmtimer.h"
#include "platform/windef.h"

#ifndef CALLBACK
#define CALLBACK
#endif

struct HMIDIIN__;
struct HMIDIOUT__;
using HMIDIIN = HMIDIIN__*;
using HMIDIOUT = HMIDIOUT__*;
using LPHMIDIIN = HMIDIIN*;
using LPHMIDIOUT = HMIDIOUT*;
using MMVERSION = UINT;

// Results.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;        // also: stop, reset or close from the port's own callback
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;    // the device is already open in this program
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;
constexpr MMRESULT MIDIERR_NOTREADY = 67;
constexpr MMRESULT MIDIERR_NODEVICE = 68;     // the device has gone

// Open flags: how completions and input are reported.
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_THREAD = 0x00020000;    // dwCallback is a thread id (PostThreadMessage)
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;  // dwCallback is a MIDIINPROC / MIDIOUTPROC

// Callback messages (function callbacks).
constexpr UINT MIM_OPEN = 0x3C1;
constexpr UINT MIM_CLOSE = 0x3C2;
constexpr UINT MIM_DATA = 0x3C3;       // dwParam1 the packed short message, dwParam2 ms since start
constexpr UINT MIM_LONGDATA = 0x3C4;   // dwParam1 the MIDIHDR*, dwParam2 ms since start
constexpr UINT MIM_ERROR = 0x3C5;
constexpr UINT MIM_LONGERROR = 0x3C6;
constexpr UINT MOM_OPEN = 0x3C7;
constexpr UINT MOM_CLOSE = 0x3C8;
constexpr UINT MOM_DONE = 0x3C9;       // dwParam1 the MIDIHDR*

// The same as thread messages (CALLBACK_THREAD): wParam the handle, lParam as dwParam1.
constexpr UINT MM_MIM_OPEN = 0x3C1;
constexpr UINT MM_MIM_CLOSE = 0x3C2;
constexpr UINT MM_MIM_DATA = 0x3C3;
constexpr UINT MM_MIM_LONGDATA = 0x3C4;
constexpr UINT MM_MIM_ERROR = 0x3C5;
constexpr UINT MM_MIM_LONGERROR = 0x3C6;
constexpr UINT MM_MOM_OPEN = 0x3C7;
constexpr UINT MM_MOM_CLOSE = 0x3C8;
constexpr UINT MM_MOM_DONE = 0x3C9;

using MIDIINPROC = void (CALLBACK*)(HMIDIIN hMidiIn, UINT wMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                    DWORD_PTR dwParam2);
using MIDIOUTPROC = void (CALLBACK*)(HMIDIOUT hMidiOut, UINT wMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                     DWORD_PTR dwParam2);

// Header flags.
constexpr DWORD MHDR_DONE = 0x00000001;
constexpr DWORD MHDR_PREPARED = 0x00000002;
constexpr DWORD MHDR_INQUEUE = 0x00000004;

struct MIDIHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;          // atomic_ref access, see the top of this file
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};
using LPMIDIHDR = MIDIHDR*;

constexpr int MAXPNAMELEN = 32;   // names hold at most 31 characters

struct MIDIINCAPSA {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    DWORD dwSupport;
};
static_assert(sizeof(MIDIINCAPSA) == 44);

struct MIDIOUTCAPSA {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    WORD wTechnology;
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};
static_assert(sizeof(MIDIOUTCAPSA) == 52);

constexpr WORD MOD_MIDIPORT = 1;

// Devices. The capabilities copy at most cbCaps bytes.
UINT midiInGetNumDevs();
MMRESULT midiInGetDevCapsA(UINT_PTR uDeviceID, MIDIINCAPSA* pmic, UINT cbmic);
UINT midiOutGetNumDevs();
MMRESULT midiOutGetDevCapsA(UINT_PTR uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc);

// Input. The callback runs on a driver thread of the port (MIM_OPEN and
// MIM_CLOSE, and the buffers that reset and close return, on the caller's).
// No lock of this layer is held while it runs: it may prepare and add buffers.
// After midiInReset, midiInStop or midiInClose returns, no callback for data
// received before it runs any more; after midiInClose none runs at all.
// Stop, reset and close fail with MMSYSERR_ERROR from inside the port's own
// callback.
//
// A System Exclusive message starts a new buffer and goes into one buffer when
// it fits; a longer one continues in the next buffers. A buffer is returned at
// the F7, when full, or when another status byte cuts the message short.
// Short messages always carry their status byte (running status expanded);
// real-time bytes inside a System Exclusive message arrive as short messages.
// Opening a device that this program already holds fails with MMSYSERR_ALLOCATED.
MMRESULT midiInOpen(LPHMIDIIN phmi, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT midiInPrepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh);
MMRESULT midiInUnprepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh);
MMRESULT midiInAddBuffer(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh);
MMRESULT midiInStart(HMIDIIN hmi);
// Returns a partly filled buffer; empty queued buffers stay queued.
MMRESULT midiInStop(HMIDIIN hmi);
// Stops and returns every queued buffer (MIM_LONGDATA, MHDR_DONE set).
MMRESULT midiInReset(HMIDIIN hmi);
// Resets first, so no buffer is left queued.
MMRESULT midiInClose(HMIDIIN hmi);

// Output. Messages go out in order on a driver thread of the port. Every
// buffer that midiOutLongMsg accepted completes exactly once: when sent, reset,
// closed or when its device goes; MHDR_DONE is set before the completion is
// posted (CALLBACK_THREAD: MM_MOM_DONE with wParam the handle and lParam the
// header). midiOutReset and midiOutClose return after every buffer queued
// before them has completed. Unlike winmm, reset sends no note-offs.
MMRESULT midiOutOpen(LPHMIDIOUT phmo, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg);
MMRESULT midiOutPrepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh);
MMRESULT midiOutUnprepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh);
MMRESULT midiOutLongMsg(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh);
MMRESULT midiOutReset(HMIDIOUT hmo);
MMRESULT midiOutClose(HMIDIOUT hmo);

// Device-change notices: called after a device was added to or taken out of
// the lists, on the thread that made the change (the sequencer's event thread
// for ALSA devices). The values are those of the window manager's
// device-arrival and removal events.
constexpr UINT MIDI_DEVICE_ARRIVAL = 0x8000;
constexpr UINT MIDI_DEVICE_REMOVAL = 0x8004;
using MIDIDEVCHANGEPROC = void (CALLBACK*)(UINT change, DWORD_PTR dwInstance);

// Returns a cookie (never 0) for midiUnsubscribeDeviceChange, 0 for a null proc.
DWORD_PTR midiSubscribeDeviceChange(MIDIDEVCHANGEPROC proc, DWORD_PTR dwInstance);
// After it returns the proc is not running and will not be called
// (unless called from inside that proc).
BOOL midiUnsubscribeDeviceChange(DWORD_PTR cookie);
