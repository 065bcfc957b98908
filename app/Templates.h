// Project templates: the track and preamp set-up of a project kept as a
// dictionary file on the computer, applied to the model offline and sent to
// the unit online; and the track-name export as a small text file. Files are
// read and written on a worker thread under a progress dialog; applying runs
// on the UI thread.
#pragma once

#include <string>

#include "app/DlgProgress.h"
#include "foundation/LDictionary.h"
#include "foundation/LPrmRW.h"
#include "foundation/LVariString.h"
#include "recorder/PrmID.h"

constexpr LPCSTR TEMPLATE_HEADER = "<!-- Corvane Ostrel Helm Project Template -->";
constexpr LPCSTR TEMPLATE_TEXT_READ_FAILED = "Cannot read the template file.\t";
constexpr LPCSTR TEMPLATE_TEXT_WRITE_FAILED = "Cannot write the template file.\t";
constexpr LPCSTR TEMPLATE_EXTENSION = "ostreltpl";
constexpr LPCSTR TEMPLATE_FILTER = "Ostrel Project Template (*.ostreltpl)|*.ostreltpl|All (*.*)|*.*||";
constexpr LPCSTR TEMPLATE_WILDCARD = "*.ostreltpl";
// The create dialog's own entries; they replace any of these names a file had.
constexpr LPCSTR TEMPLATE_KEY_CREATE_NAME = "_Create Name";
constexpr LPCSTR TEMPLATE_KEY_CREATE_FS = "_Create Fs";
// A real template is some 100 KB; anything far larger is not one.
constexpr long TEMPLATE_MAX_FILE_BYTES = 8L * 1024 * 1024;

// The template's parameters of track t (0-47) and of input channel c (0-39) of port p (0-3).
constexpr PrmID TplTrackName(int t) { return static_cast<PrmID>(static_cast<std::uint32_t>(t | 0x5000) << 14); }
constexpr PrmID TplInPatch(int t) { return static_cast<PrmID>(static_cast<std::uint32_t>(t | 0x5040) << 14); }
constexpr PrmID TplOutPatch(int t) { return static_cast<PrmID>(static_cast<std::uint32_t>(t | 0x5080) << 14); }
constexpr PrmID TplMonitorPan(int t) { return static_cast<PrmID>(static_cast<std::uint32_t>(t | 0x5100) << 14); }
constexpr PrmID TplRecSw(int t) { return static_cast<PrmID>(static_cast<std::uint32_t>(t | 0x51C0) << 14); }
constexpr PrmID TplVirtual(int t) { return static_cast<PrmID>(static_cast<std::uint32_t>(t | 0x5200) << 14); }
constexpr PrmID TplGain(int p, int c) { return static_cast<PrmID>((static_cast<std::uint32_t>(p | 0x2380) << 14) | c); }
constexpr PrmID TplPad(int p, int c) { return static_cast<PrmID>((static_cast<std::uint32_t>(p | 0x23C0) << 14) | c); }
constexpr PrmID TplPhantom(int p, int c) { return static_cast<PrmID>((static_cast<std::uint32_t>(p | 0x2400) << 14) | c); }
constexpr int TPL_TRACK_NAME_LENGTH = 6;
constexpr int TPL_PORTS = 4;
constexpr int TPL_CHANNELS = 40;
// The output patches the track-parameter message can carry.
constexpr int TPL_OUT_PATCH_MIN = -1;
constexpr int TPL_OUT_PATCH_MAX = 159;

class CPrjTemplate : public LDictionary {
public:
    using WriteOp = bool (*)(LPrmRW& rw, PrmID id, int value);
    static bool GuardedWrite(LPrmRW& rw, PrmID id, int value) { return rw.SetValue(id, value); }
    static bool ForceWrite(LPrmRW& rw, PrmID id, int value) { return rw.ForceValue(id, value); }

    CPrjTemplate() = default;

    // The current model's set-up, read through the read/write object (any thread).
    static CPrjTemplate* Build(LPrmRW& rw);
    static CPrjTemplate* Build();
    // Null when the first line is not the header, no "<dict>" follows or the
    // top dictionary is never closed (a cut-off file).
    static CPrjTemplate* LoadStream(LDataStream& stream);
    // The same from a regular file of at most TEMPLATE_MAX_FILE_BYTES; CR LF
    // line ends read as LF.
    static CPrjTemplate* LoadFile(LPCSTR path);
    // Into the model offline, to the unit online (UI thread). The caller
    // keeps the template.
    static void Apply(CPrjTemplate& tpl);

    // The file's bytes: the header and the dictionary, every line ended by CR LF.
    std::string ToFileText();
    // Sets the create dialog's name and frequency, replacing any entries of those names.
    void SetCreateEntries(LPCSTR name, int frequency);

    WriteOp GetWriteOp() const { return m_write; }

private:
    void ApplyTrack(int t, LPrmRW& rw, const LDictionary& track, bool offline);
    void ApplyPort(int p, LPrmRW& rw, const LDictionary& port);
    void Write(LPrmRW& rw, PrmID id, int value) { m_write(rw, id, value); }

    WriteOp m_write = &GuardedWrite;
};

// The value of a child that is a plain element (not a dictionary); null when none.
const LDictElement* TplFindValue(const LDataTree& parent, LPCSTR name);
// The first child dictionary of the name; null when none.
const LDictionary* TplFindDict(const LDataTree& parent, LPCSTR name);

// The export's bytes: project, song and the 48 track names, CR LF line ends.
std::string BuildTrackNameExport(LPrmRW& rw);

// Writes the bytes as the file at path without ever leaving it half written:
// a new file beside the target (following a link to it) gets the bytes and
// the target's mode and is renamed over it once every write and the close
// succeeded. False, with the old file whole, on any failure.
bool WriteFileReplacing(LPCSTR path, const std::string& bytes);

// ---- workers under a progress dialog ----

class CThreadLoadTemplate : public CThreadWithProgress {
public:
    explicit CThreadLoadTemplate(LPCSTR path) : m_path(path) {}
    ~CThreadLoadTemplate() override;

    int DoWork() override;
    void OnDone(WPARAM wParam, int result) override;

private:
    LVariString m_path;
    CPrjTemplate* m_loaded = nullptr;
};

class CThreadSaveTemplate : public CThreadWithProgress {
public:
    explicit CThreadSaveTemplate(LPCSTR path) : m_path(path) {}

    int DoWork() override;
    void OnDone(WPARAM wParam, int result) override;

protected:
    LVariString m_path;
};

class CThreadExportTrkName : public CThreadSaveTemplate {
public:
    using CThreadSaveTemplate::CThreadSaveTemplate;
    int DoWork() override;
};

// The remembered template path of the application object (a run-long one
// when there is none, as in tests).
LVariString& TemplatePath();
// The template file dialogs' initial name: the remembered path, else "*.ostreltpl".
LPCSTR TemplateInitialName();

// The three File commands (the load's lock test is the command's own).
void RunLoadTemplateCommand();
void RunSaveTemplateCommand();
void RunExportTrackNameCommand();

// Fills the application's entries of the three commands.
void InstallTemplateEntries();
