/*
 * Copies track and preamp parameters into a tree of nested dictionaries, writes that tree as a
 * text file, and reads such a file back to apply it. Track names can also be exported as
 * tab-separated text. The commands ask for a path and start a worker under a progress dialog;
 * DoWork does the file work and returns 0 or 1, and OnDone applies a loaded template or reports a
 * failure. Both kinds of output go through WriteFileReplacing, which fills a temporary file and
 * renames it over the target.
 */
#include "app/Templates.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AppEntries.h"
#include "app/OstrelHelmApp.h"
#include "foundation/LDataStream.h"
#include "platform/afxdlgs.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSysEx.h"

namespace {

constexpr int kExportNameLength = 16;

// Forwards to a stream and remembers whether a line read found its end: a
// top dictionary whose reading ran into the end was never closed.
class EndWatchStream : public LDataStream {
public:
    // Holds a reference only, so the inner stream must outlive this one.
    explicit EndWatchStream(LDataStream& inner) : m_inner(inner) {}

    bool Open() override { return m_inner.Open(); }
    void Close() override { m_inner.Close(); }
    ULONG GetSize() override { return m_inner.GetSize(); }
    ULONG ReadRaw(void* buffer, ULONG n) override { return m_inner.ReadRaw(buffer, n); }
    // The flag is never reset: one read that returns 0 marks the stream for good, and LoadStream
    // asks for it after the dictionary has been read.
    ULONG ReadLine(LVariData& target) override
    {
        const ULONG n = m_inner.ReadLine(target);
        if (n == 0)
            m_hitEnd = true;
        return n;
    }
    ULONG WriteRaw(const void* buffer, ULONG n) override { return m_inner.WriteRaw(buffer, n); }
    bool Seek(ULONG offset) override { return m_inner.Seek(offset); }
    bool Skip(LONG delta) override { return m_inner.Skip(delta); }

    bool HitEnd() const { return m_hitEnd; }

private:
    LDataStream& m_inner;
    bool m_hitEnd = false;
};

// Adds a terminating zero and then takes it out of the length again, so the line reads as a C
// string without growing. The pointer leads into the line's own buffer and is good only until the
// line changes.
LPCSTR LineText(LVariData& line)
{
    line.AppendByte(0);
    line.SetLength(line.GetLength() - 1);
    return reinterpret_cast<LPCSTR>(line.GetData());
}

bool IsHeaderLine(LVariData& line)
{
    // Only line ends are stripped; any other difference from the header, even a trailing blank,
    // makes the line fail.
    std::string text(LineText(line));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text == TEMPLATE_HEADER;
}

// The characters of a name kept one per parameter, without trailing white space.
LVariString ReadName(LPrmRW& rw, PrmID first, int length)
{
    // Room for 32 characters and a terminator, which the zero fill supplies. Character i is read
    // from parameter first + i, and a zero value ends the name early.
    char text[33] = {};
    length = std::min(length, 32);
    for (int i = 0; i < length; ++i)
        text[i] = static_cast<char>(rw.GetValue(static_cast<PrmID>(PrmIdBits(first) + static_cast<std::uint32_t>(i))));
    LVariString name(text);
    name.TrimRight();
    return name;
}

// The new element is left to the tree it is attached to; nothing here frees it.
void AddInteger(LDictionary& parent, LPCSTR name, int value)
{
    (new LDictElement(name, static_cast<LONG>(value)))->AttachTo(&parent);
}

LDictionary* AddDictionary(LDictionary& parent, LPCSTR name)
{
    auto* child = new LDictionary(name);
    child->AttachTo(&parent);
    return child;
}

// Expects bare LF line ends: "a\nb" grows from 3 to 4 bytes, but a CR LF already present would
// come out as CR CR LF. The extra sixteenth reserved is only a capacity hint.
std::string WithCrLf(const LVariData& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.GetLength()) + static_cast<size_t>(text.GetLength()) / 16);
    const BYTE* p = text.GetData();
    for (LONG i = 0; i < text.GetLength(); ++i) {
        if (p[i] == '\n')
            out.push_back('\r');
        out.push_back(static_cast<char>(p[i]));
    }
    return out;
}

// CR LF to LF, as a text-mode read does.
void DropCrBeforeLf(std::string& bytes)
{
    // Compacts in place, since w never runs ahead of r. A CR that is not followed by LF is kept.
    size_t w = 0;
    for (size_t r = 0; r < bytes.size(); ++r) {
        if (bytes[r] == '\r' && r + 1 < bytes.size() && bytes[r + 1] == '\n')
            continue;
        bytes[w++] = bytes[r];
    }
    bytes.resize(w);
}

// "name" gives ".", "/a" gives "/" and "/a/b" gives "/a".
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names once its links are followed (a dangling link names
// the file it would create); empty after too many links.
std::string FollowLinks(std::string path)
{
    // The hop limit ends a loop of links. A path that lstat cannot find is returned as it stands,
    // which is how a file yet to be created gets through.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char target[PATH_MAX];
        // readlink does not terminate its result, so one byte is kept back for the zero.
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return {};
        target[n] = '\0';
        // A relative link counts from the directory of the link itself: "/a/link" pointing to
        // "b/f" becomes "/a/b/f".
        path = target[0] == '/' ? std::string(target) : DirectoryOf(path) + "/" + target;
    }
    return {};
}

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is repeated; a write of 0 bytes counts as failure, or the loop might never end.
bool WriteAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (w == 0)
            return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Numbers the temporary files; atomic, so two writers in this process never draw the same number
// until it wraps.
std::atomic<unsigned> g_tempCounter{0};

}  // namespace

// ---------------------------------------------------------------- lookups

const LDictElement* TplFindValue(const LDataTree& parent, LPCSTR name)
{
    const LDataTree* child = parent.FindChild(name);
    // A dictionary under this name counts as no value, so callers treat it like a missing entry.
    if (!child || dynamic_cast<const LDictionary*>(child))
        return nullptr;
    return dynamic_cast<const LDictElement*>(child);
}

const LDictionary* TplFindDict(const LDataTree& parent, LPCSTR name)
{
    // Walks on past entries of the same name that are not dictionaries, unlike TplFindValue, which
    // judges the one child FindChild returns.
    for (const LDataTree* child = parent.GetFirstChild(); child;
         child = const_cast<LDataTree*>(child)->GetNextSibling()) {
        if (std::strcmp(child->GetName(), name) == 0)
            if (const auto* dict = dynamic_cast<const LDictionary*>(child))
                return dict;
    }
    return nullptr;
}

// ---------------------------------------------------------------- build

CPrjTemplate* CPrjTemplate::Build() { return Build(GetTxPrmRW()); }

// The caller owns the tree and deletes it, as CThreadSaveTemplate::DoWork does. Keys count from 1
// while indexes count from 0: track 0 is stored as "Track 1". Apply looks up these same strings,
// so a key changed here must change there too.
CPrjTemplate* CPrjTemplate::Build(LPrmRW& rw)
{
    auto* tpl = new CPrjTemplate;
    LVariString key;
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        key.Format("Track %d", t + 1);
        LDictionary* track = AddDictionary(*tpl, key);
        (new LDictElement("Name", ReadName(rw, TplTrackName(t), TPL_TRACK_NAME_LENGTH).GetText()))->AttachTo(track);
        AddInteger(*track, "InPatch", rw.GetValue(TplInPatch(t)));
        AddInteger(*track, "OutPatch", rw.GetValue(TplOutPatch(t)));
        AddInteger(*track, "Virtual", rw.GetValue(TplVirtual(t)));
        AddInteger(*track, "RecSw", rw.GetValue(TplRecSw(t)));
        AddInteger(*track, "MonitorPan", rw.GetValue(TplMonitorPan(t)));
    }
    for (int p = 0; p < TPL_PORTS; ++p) {
        // Port 0 becomes "Opal A", port 1 "Opal B"; the letters run on from there.
        key.Format("Opal %c", 'A' + p);
        LDictionary* port = AddDictionary(*tpl, key);
        for (int c = 0; c < TPL_CHANNELS; ++c) {
            key.Format("Ch %d", c + 1);
            LDictionary* preamp = AddDictionary(*AddDictionary(*port, key), "Preamp");
            AddInteger(*preamp, "Gain", rw.GetValue(TplGain(p, c)));
            AddInteger(*preamp, "Pad", rw.GetValue(TplPad(p, c)));
            AddInteger(*preamp, "Phantom", rw.GetValue(TplPhantom(p, c)));
        }
    }
    return tpl;
}

// The header line has to come first, because LoadStream accepts nothing before it. Line ends are
// widened last, over the finished text.
std::string CPrjTemplate::ToFileText()
{
    LVariData text;
    LDataStreamVariData stream(text);
    stream.WriteString(TEMPLATE_HEADER);
    stream.WriteString("\n");
    LDictionary::Write(stream, "");
    return WithCrLf(text);
}

// Deletes every earlier entry of both keys first, so repeated calls leave one of each. The loop
// relies on a deleted node leaving its parent; otherwise FindChild would keep finding it.
void CPrjTemplate::SetCreateEntries(LPCSTR name, int frequency)
{
    for (LPCSTR key : {TEMPLATE_KEY_CREATE_NAME, TEMPLATE_KEY_CREATE_FS})
        while (LDataTree* old = FindChild(key))
            delete old;
    (new LDictElement(TEMPLATE_KEY_CREATE_NAME, name ? name : ""))->AttachTo(this);
    AddInteger(*this, TEMPLATE_KEY_CREATE_FS, frequency);
}

// ---------------------------------------------------------------- load

CPrjTemplate* CPrjTemplate::LoadStream(LDataStream& source)
{
    // Everything is read through the watching wrapper, so its end flag covers the dictionary as
    // well.
    EndWatchStream stream(source);
    LVariData line;
    if (stream.ReadLine(line) == 0 || !IsHeaderLine(line))
        return nullptr;
    // Skips whatever stands between the header and the first line containing "<dict>"; Read then
    // starts on the line after it. Reaching the end first means there is no template.
    for (;;) {
        if (stream.ReadLine(line) == 0)
            return nullptr;
        if (std::strstr(LineText(line), "<dict>"))
            break;
    }
    auto* tpl = new CPrjTemplate;
    tpl->Read(stream);
    // A file cut off before its closing tag is refused whole, so Apply never sees half a template.
    // On success the caller owns the tree.
    if (stream.HitEnd()) {
        delete tpl;
        return nullptr;
    }
    return tpl;
}

CPrjTemplate* CPrjTemplate::LoadFile(LPCSTR path)
{
    if (!path || !*path)
        return nullptr;
    // Non-blocking, so a pipe or a device never stalls the worker; only a regular file is read.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st;
    std::string bytes;
    // Directories, devices and oversized files are turned away before any byte is read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= TEMPLATE_MAX_FILE_BYTES;
    if (ok) {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
            // The file may have grown since fstat.
            if (bytes.size() > static_cast<size_t>(TEMPLATE_MAX_FILE_BYTES)) {
                ok = false;
                break;
            }
        }
    }
    ::close(fd);
    if (!ok)
        return nullptr;
    // Undoes the widening done by WithCrLf, so the parser gets the LF line ends that the writer
    // produced.
    DropCrBeforeLf(bytes);
    LVariData data;
    data.AppendBytes(bytes.data(), static_cast<ULONG>(bytes.size()));
    LDataStreamVariData stream(data);
    return LoadStream(stream);
}

// ---------------------------------------------------------------- apply

void CPrjTemplate::Apply(CPrjTemplate& tpl)
{
    // Asked once, so the write function and the route of the output patches agree for the whole
    // run. Online, values go through ForceWrite and the output patches travel together in one
    // message; offline, GuardedWrite is used and ApplyTrack writes each output patch itself.
    const bool online = IsRcdrOnline();
    tpl.m_write = online ? &ForceWrite : &GuardedWrite;
    LPrmRW& rw = GetTxPrmRW();
    int outPatch[RCDR_TRACKS];
    LVariString key;
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        key.Format("Track %d", t + 1);
        // A track without a dictionary or an OutPatch entry enters the message as -1, held to the
        // permitted range like any other value.
        int out = -1;
        if (const LDictionary* track = TplFindDict(tpl, key)) {
            tpl.ApplyTrack(t, rw, *track, !online);
            if (const LDictElement* v = TplFindValue(*track, "OutPatch"))
                out = v->GetNumber();
        }
        // The message carries two 7-bit bytes per track: nothing outside the patches goes out.
        outPatch[t] = std::clamp(out, TPL_OUT_PATCH_MIN, TPL_OUT_PATCH_MAX);
    }
    CVariDataSysExTrkPrmCtrl message = MakeTrkPrmCtrl(outPatch);
    for (int p = 0; p < TPL_PORTS; ++p) {
        key.Format("Opal %c", 'A' + p);
        if (const LDictionary* port = TplFindDict(tpl, key))
            tpl.ApplyPort(p, rw, *port);
    }
    // Sent last, after the track and port values. Offline the message is built but goes nowhere.
    if (online) {
        LMidiPacketSysEx packet(message);
        GetTxMidiHandler().OnSysEx(packet);
    }
}

// Each entry is optional, and a missing one leaves its parameter alone, except MonitorPan, which
// returns to its default. Values are taken as numbers from the file and passed to Write unchanged.
void CPrjTemplate::ApplyTrack(int t, LPrmRW& rw, const LDictionary& track, bool offline)
{
    if (const LDictElement* name = TplFindValue(track, "Name")) {
        CPrmListenerTrkNameX listener(&rw, TplTrackName(t));
        listener.SetNameFormat(TPL_TRACK_NAME_LENGTH, 1);
        listener.SetName(name->GetValue());
    }
    if (const LDictElement* v = TplFindValue(track, "InPatch"))
        Write(rw, TplInPatch(t), v->GetNumber());
    // Only offline; online the same value is carried by the message that Apply sends.
    if (offline)
        if (const LDictElement* v = TplFindValue(track, "OutPatch"))
            Write(rw, TplOutPatch(t), v->GetNumber());
    // The record switch after the input patch: a track without one refuses it.
    if (const LDictElement* v = TplFindValue(track, "Virtual"))
        Write(rw, TplVirtual(t), v->GetNumber());
    if (const LDictElement* v = TplFindValue(track, "RecSw"))
        Write(rw, TplRecSw(t), v->GetNumber());
    if (const LDictElement* v = TplFindValue(track, "MonitorPan"))
        Write(rw, TplMonitorPan(t), v->GetNumber());
    else
        Write(rw, TplMonitorPan(t), rw.GetDefault(TplMonitorPan(t)));
}

// A channel lacking its dictionary or the "Preamp" one inside it is passed over, and the remaining
// channels are still applied.
void CPrjTemplate::ApplyPort(int p, LPrmRW& rw, const LDictionary& port)
{
    LVariString key;
    for (int c = 0; c < TPL_CHANNELS; ++c) {
        key.Format("Ch %d", c + 1);
        const LDictionary* channel = TplFindDict(port, key);
        const LDictionary* preamp = channel ? TplFindDict(*channel, "Preamp") : nullptr;
        if (!preamp)
            continue;
        if (const LDictElement* v = TplFindValue(*preamp, "Gain"))
            Write(rw, TplGain(p, c), v->GetNumber());
        if (const LDictElement* v = TplFindValue(*preamp, "Pad"))
            Write(rw, TplPad(p, c), v->GetNumber());
        if (const LDictElement* v = TplFindValue(*preamp, "Phantom"))
            Write(rw, TplPhantom(p, c), v->GetNumber());
    }
}

// ---------------------------------------------------------------- export

std::string BuildTrackNameExport(LPrmRW& rw)
{
    // Yields one line per item, name and value parted by a tab: PROJECT, SONG, then the tracks
    // numbered from 1. A track without a name keeps its line, with nothing after the tab.
    LVariData text;
    LDataStreamVariData stream(text);
    LVariString line;
    line.Format("PROJECT\t%s\n", ReadName(rw, PRMID_PRJ_NAME, kExportNameLength).GetText());
    stream.WriteString(line);
    line.Format("SONG\t%s\n", ReadName(rw, PRMID_SONG_NAME, kExportNameLength).GetText());
    stream.WriteString(line);
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        line.Format("%d\t%s\n", t + 1, ReadName(rw, TplTrackName(t), TPL_TRACK_NAME_LENGTH).GetText());
        stream.WriteString(line);
    }
    return WithCrLf(text);
}

// ---------------------------------------------------------------- replacing a file

bool WriteFileReplacing(LPCSTR path, const std::string& bytes)
{
    if (!path || !*path)
        return false;
    // The links are resolved first because rename would replace a link itself, not the file it
    // points to.
    const std::string target = FollowLinks(path);
    if (target.empty())
        return false;
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // Renaming over a device or pipe would put a plain file in its place, so only a regular file
    // or a free name is accepted.
    if (exists && !S_ISREG(st.st_mode))
        return false;
    // The temporary file goes into the target's own directory, since rename cannot cross file
    // systems. For "/d/a.txt", process 12 and counter 0 it is "/d/.a.txt.12.0.tmp".
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(::getpid()), g_tempCounter.fetch_add(1));
        temp = dir + "." + base + suffix;
        // O_EXCL makes open fail on a name already taken, so no other file is overwritten. Only
        // that case moves on to the next number; any other error ends the attempt at once.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    // The new file takes over the mode bits of the one it replaces; without this, an overwrite
    // would reset them to the defaults for new files.
    if (exists)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes.data(), bytes.size());
    // The data is flushed before the rename, so the target's name does not move to contents still
    // waiting to be written.
    ok = ok && ::fsync(fd) == 0;
    // close stands on the left so that it runs even after an earlier failure, and its own error
    // counts too.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    // Up to the rename the old file is untouched, so a failure costs only the temporary file,
    // removed here.
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

// ---------------------------------------------------------------- workers

CThreadLoadTemplate::~CThreadLoadTemplate() { delete m_loaded; }

int CThreadLoadTemplate::DoWork()
{
    // Drops the result of an earlier run, so m_loaded holds at most one template; the destructor
    // frees the last.
    delete m_loaded;
    m_loaded = CPrjTemplate::LoadFile(m_path);
    return m_loaded ? 0 : 1;
}

void CThreadLoadTemplate::OnDone(WPARAM, int result)
{
    // Parameters change only here, once the whole file has been read and accepted. The template
    // stays with the worker, since Apply takes no ownership.
    if (result == 0 && m_loaded)
        CPrjTemplate::Apply(*m_loaded);
    else
        ShowStdMessage(TEMPLATE_TEXT_READ_FAILED, 16);
}

int CThreadSaveTemplate::DoWork()
{
    // The tree is needed only until its text exists, so it is deleted before the file is written.
    CPrjTemplate* tpl = CPrjTemplate::Build();
    const std::string text = tpl->ToFileText();
    delete tpl;
    return WriteFileReplacing(m_path, text) ? 0 : 1;
}

void CThreadSaveTemplate::OnDone(WPARAM, int result)
{
    if (result != 0)
        ShowStdMessage(TEMPLATE_TEXT_WRITE_FAILED, 16);
}

int CThreadExportTrkName::DoWork() { return WriteFileReplacing(m_path, BuildTrackNameExport(GetTxPrmRW())) ? 0 : 1; }

// ---------------------------------------------------------------- commands

LVariString& TemplatePath()
{
    // Returns a reference because the commands assign to it. Without the application object, a
    // static string keeps the path for the rest of the run.
    if (auto* app = dynamic_cast<COstrelHelmApp*>(AfxGetApp()))
        return app->GetTemplatePath();
    static LVariString runPath;
    return runPath;
}

LPCSTR TemplateInitialName()
{
    // Offers the last path used, or the wildcard while there is none.
    return TemplatePath().GetLength() > 0 ? TemplatePath().GetText() : TEMPLATE_WILDCARD;
}

namespace {

void RunUnderProgress(CThreadWithProgress* worker)
{
    // Neither the dialog nor the worker is deleted here. The worker is attached before the dialog
    // is created, so the dialog has it from the start.
    auto* dialog = new CDlgProgress(nullptr);
    dialog->AttachWorker(worker);
    dialog->CreateAndShow();
}

constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;

}  // namespace

void RunLoadTemplateCommand()
{
    CFileDialog dialog(TRUE, TEMPLATE_EXTENSION, TemplateInitialName(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       TEMPLATE_FILTER);
    if (dialog.DoModal() != IDOK)
        return;
    // The path is remembered once the user confirms, before the outcome is known, so a failed load
    // still offers it next time.
    TemplatePath() = dialog.GetPathName().c_str();
    RunUnderProgress(new CThreadLoadTemplate(TemplatePath()));
}

void RunSaveTemplateCommand()
{
    CFileDialog dialog(FALSE, TEMPLATE_EXTENSION, TemplateInitialName(), kSaveFlags, TEMPLATE_FILTER);
    if (dialog.DoModal() != IDOK)
        return;
    TemplatePath() = dialog.GetPathName().c_str();
    RunUnderProgress(new CThreadSaveTemplate(TemplatePath()));
}

void RunExportTrackNameCommand()
{
    // Uses its own filter and leaves TemplatePath alone, so an export does not change what the
    // template dialogs offer.
    CFileDialog dialog(FALSE, "txt", "*.txt", kSaveFlags, "Text (*.txt)|*.txt|All (*.*)|*.*||");
    if (dialog.DoModal() != IDOK)
        return;
    RunUnderProgress(new CThreadExportTrkName(dialog.GetPathName().c_str()));
}

// Fills the application's entry table; until it has run, these three entries do not lead to the
// commands above.
void InstallTemplateEntries()
{
    AppEntries().loadTemplate = [] { RunLoadTemplateCommand(); };
    AppEntries().saveTemplate = [] { RunSaveTemplateCommand(); };
    AppEntries().exportTrackName = [] { RunExportTrackNameCommand(); };
}
