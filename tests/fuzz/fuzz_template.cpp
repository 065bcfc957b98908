// The template reader over any file content, then applying what it read
// offline into the program's model through the transmitting read/write object
// with its rules, and the create dialog's entries put over it. A template the
// reader takes applies without fault and leaves every template parameter in
// its range; the create entries are there once each whatever the file held;
// the model's own template, written and read again, always loads. The model
// goes back to its start after each input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/Templates.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/fuzz/fuzz_model.h"
#include "tests/fuzz/fuzz_util.h"
#include "tests/support/RcdrTestStartup.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_template: %s\n", what);
    std::abort();
}

struct Setup {
    Setup()
    {
        SetRcdrOnlineState(ONLINE_OFFLINE);
        ResetWholeModel();
        // As going offline leaves it: the edit lock lets go, patches can change.
        GetRcvPrmRW().SetValue(PRMID_ST_REC_STATE, 0);
        GetPrmNotifier().Flush();
        defaults = std::make_unique<fuzz::ModelSnapshot>();
    }
    fuzz::ScratchDir dir;
    std::unique_ptr<fuzz::ModelSnapshot> defaults;
    unsigned loaded = 0;
};

Setup& Fixture()
{
    static Setup* setup = new Setup;
    return *setup;
}

void CheckInRange(PrmID id)
{
    int lo = 0;
    int hi = 0;
    LPrmRW& rw = GetTxPrmRW();
    if (!rw.GetRange(id, lo, hi))
        Fail("a template parameter does not resolve");
    const int v = rw.GetValue(id);
    if (v < lo || v > hi)
        Fail("a template parameter left its range");
}

int CountChildren(const LDataTree& tree, const char* name)
{
    int n = 0;
    for (LONG i = 0; i < tree.GetChildCount(); ++i)
        n += std::strcmp(tree.GetChildName(i), name) == 0;
    return n;
}

}  // namespace

[[maybe_unused]] static const bool s_started = rcdrtest::StartUp();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup& s = Fixture();
    const std::string path = s.dir.File("input.ostreltpl");
    fuzz::WriteFile(path, data, size);
    std::unique_ptr<CPrjTemplate> tpl(CPrjTemplate::LoadFile(path.c_str()));
    std::remove(path.c_str());
    if (tpl) {
        CPrjTemplate::Apply(*tpl);
        GetPrmNotifier().Flush();
        for (int t = 0; t < RCDR_TRACKS; ++t)
            for (PrmID id : {TplInPatch(t), TplOutPatch(t), TplVirtual(t), TplRecSw(t), TplMonitorPan(t)})
                CheckInRange(id);
        for (int p = 0; p < TPL_PORTS; ++p)
            for (int c = 0; c < TPL_CHANNELS; ++c)
                for (PrmID id : {TplGain(p, c), TplPad(p, c), TplPhantom(p, c)})
                    CheckInRange(id);
        for (int t = 0; t < RCDR_TRACKS; ++t)
            if (GetTxPrmRW().GetValue(TplRecSw(t)) != 0 && GetTxPrmRW().GetValue(TplInPatch(t)) == -1)
                Fail("a record switch is on without an input patch");

        tpl->SetCreateEntries("Fuzz", 2);
        if (CountChildren(*tpl, TEMPLATE_KEY_CREATE_NAME) != 1 || CountChildren(*tpl, TEMPLATE_KEY_CREATE_FS) != 1)
            Fail("the create entries are not there once each");
        if (std::strcmp(TplFindValue(*tpl, TEMPLATE_KEY_CREATE_NAME)->GetValue(), "Fuzz") != 0 ||
            TplFindValue(*tpl, TEMPLATE_KEY_CREATE_FS)->GetNumber() != 2)
            Fail("a create entry kept the file's value");

        // What the model holds now saves as a template that loads again (the
        // first loaded input of a run and every 32nd after it: it costs more
        // than the rest together).
        if (s.loaded++ % 32 != 0) {
            s.defaults->Restore();
            GetRcvPrmRW().NotifyAll();
            GetPrmNotifier().Flush();
            return 0;
        }
        std::unique_ptr<CPrjTemplate> built(CPrjTemplate::Build());
        std::string text = built->ToFileText();
        LVariData bytes;
        bytes.AppendBytes(text.data(), static_cast<ULONG>(text.size()));
        LDataStreamVariData stream(bytes);
        if (!std::unique_ptr<CPrjTemplate>(CPrjTemplate::LoadStream(stream)))
            Fail("the model's own template does not load");
    }
    s.defaults->Restore();
    GetRcvPrmRW().NotifyAll();
    GetPrmNotifier().Flush();
    return 0;
}
