// The three File commands of templates through the application object: what
// their file dialogs are asked, the remembered path, the lock switch (load
// refused, save and export not), and the work on its thread under a progress
// dialog with its notice on failure; the workers read names through their
// read/write object and make no listeners, which belong to the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "app/DlgProgress.h"
#include "app/Templates.h"
#include "platform/afxdlgs.h"
#include "platform/gui.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/PrmBindings.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/app/app_test_util.h"
#include "tests/app/file_chooser_stub.h"

namespace {

// Listeners in the recorder notifier's buckets, the wildcard one included.
int NotifierListeners()
{
    CPrmNotifier& notifier = GetPrmNotifier();
    int n = notifier.GetWildcard().GetListeners().GetCount();
    for (int i = 0; i < notifier.GetAnchorCount(); ++i)
        n += notifier.GetAnchor(i)->GetListeners().GetCount();
    return n;
}

// Puts each character of a name, blank-padded to its length, one parameter a character.
void PutName(PrmID first, const std::string& text, int length, const std::function<void(PrmID, int)>& put)
{
    for (int i = 0; i < length; ++i)
        put(static_cast<PrmID>(PrmIdBits(first) + static_cast<std::uint32_t>(i)),
            i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ');
}

// The model's values, except for names of its own; it notes any read made
// while a listener more than at its start sits in the notifier.
class NameProbeRW : public LPrmRW {
public:
    NameProbeRW() : m_listeners(NotifierListeners()) {}

    void SetName(PrmID first, const std::string& text, int length)
    {
        PutName(first, text, length, [this](PrmID id, int c) { m_names[id] = c; });
    }
    int GetValue(PrmID id) override
    {
        if (NotifierListeners() != m_listeners)
            listenerSeen = true;
        const auto it = m_names.find(id);
        return it != m_names.end() ? it->second : GetTxPrmRW().GetValue(id);
    }

    std::atomic<bool> listenerSeen{false};

private:
    const int m_listeners;
    std::map<PrmID, int> m_names;
};

void SetModelName(PrmID first, const std::string& text, int length)
{
    PutName(first, text, length, [](PrmID id, int c) { GetTxPrmRW().SetValue(id, c); });
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TemplateCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallTemplateEntries();
        AppEntries().showStdMessage = [this](CWnd*, LPCSTR text, UINT style) {
            notices.push_back(text);
            styles.push_back(style);
        };
        ResetWholeModel();
        GetRcvPrmRW().SetValue(PRMID_ST_REC_STATE, 0);
        dir = run.config.Dir();
    }
    void TearDown() override
    {
        for (const char* name : {"/a.ostreltpl", "/names.txt"})
            std::remove((dir + name).c_str());
        ResetWholeModel();
    }

    // The progress dialog's worker has finished and the dialog is gone;
    // meanwhile the UI thread does its own work of each round.
    bool WorkDone(const std::function<void()>& eachRound = {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (eachRound)
                eachRound();
            PlatformProcessEvents();
            if (CProcessingMsgHandler::List().IsEmpty())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    apptest::AppRun run;   // installs fresh entries first
    apptest::FileChooserStub chooser;
    std::vector<std::string> notices;
    std::vector<UINT> styles;
    std::string dir;
};

}  // namespace

TEST_F(TemplateCommands, TheLockRefusesOnlyTheLoad)
{
    *GetHelmLockManager().GetLockFlag() = 1;
    run.app->OnLoadTemplate();
    EXPECT_TRUE(chooser.requests.empty());
    run.app->OnSaveTemplate();
    run.app->OnExportTrackName();
    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_FALSE(chooser.requests[0].open);
    EXPECT_EQ(chooser.requests[0].defaultExtension, "ostreltpl");
    EXPECT_EQ(chooser.requests[0].flags,
              static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE));
    EXPECT_EQ(chooser.requests[1].defaultExtension, "txt");
    *GetHelmLockManager().GetLockFlag() = 0;
    run.app->OnLoadTemplate();
    ASSERT_EQ(chooser.requests.size(), 3u);
    EXPECT_TRUE(chooser.requests[2].open);
    EXPECT_EQ(chooser.requests[2].flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_TRUE(chooser.requests[2].fileName.empty());   // the wildcard only picks the filter
}

TEST_F(TemplateCommands, SaveRemembersThePathThatLoadThenOffersAndApplies)
{
    GetTxPrmRW().SetValue(TplMonitorPan(4), 33);
    chooser.answer = dir + "/a.ostreltpl";
    run.app->OnSaveTemplate();
    ASSERT_TRUE(WorkDone());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(std::string(run.app->GetTemplatePath()), chooser.answer);

    GetTxPrmRW().SetValue(TplMonitorPan(4), -5);
    run.app->OnLoadTemplate();
    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(chooser.requests[1].fileName, "a.ostreltpl");
    ASSERT_TRUE(WorkDone());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(GetTxPrmRW().GetValue(TplMonitorPan(4)), 33);

    // The export never becomes the remembered path.
    chooser.answer = dir + "/names.txt";
    run.app->OnExportTrackName();
    ASSERT_TRUE(WorkDone());
    EXPECT_EQ(std::string(run.app->GetTemplatePath()), dir + "/a.ostreltpl");
    std::ifstream in(dir + "/names.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().substr(0, 9), "PROJECT\t\r");
}

TEST_F(TemplateCommands, FailuresShowTheirNoticeAndChangeNothing)
{
    std::ofstream(dir + "/a.ostreltpl", std::ios::binary) << "not a template\n";
    const int pan = GetTxPrmRW().GetValue(TplMonitorPan(0));
    chooser.answer = dir + "/a.ostreltpl";
    run.app->OnLoadTemplate();
    ASSERT_TRUE(WorkDone());
    ASSERT_EQ(notices, std::vector<std::string>{TEMPLATE_TEXT_READ_FAILED});
    EXPECT_EQ(styles[0], 16u);
    EXPECT_EQ(GetTxPrmRW().GetValue(TplMonitorPan(0)), pan);

    // Folders where the files should go.
    ASSERT_EQ(::mkdir((dir + "/d.ostreltpl").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir + "/d.txt").c_str(), 0700), 0);
    chooser.answer = dir + "/d.ostreltpl";
    run.app->OnSaveTemplate();
    ASSERT_TRUE(WorkDone());
    chooser.answer = dir + "/d.txt";
    run.app->OnExportTrackName();
    ASSERT_TRUE(WorkDone());
    ::rmdir((dir + "/d.ostreltpl").c_str());
    ::rmdir((dir + "/d.txt").c_str());
    EXPECT_EQ(notices, (std::vector<std::string>{TEMPLATE_TEXT_READ_FAILED, TEMPLATE_TEXT_WRITE_FAILED,
                                                  TEMPLATE_TEXT_WRITE_FAILED}));
}

TEST_F(TemplateCommands, TheWorkersReadNamesThroughTheirReadWriteObjectAndMakeNoListeners)
{
    // The model's names differ from the probe's: a name listener reads the model.
    SetModelName(PRMID_PRJ_NAME, "Model Project", 16);
    SetModelName(PRMID_SONG_NAME, "Model Song", 16);
    NameProbeRW probe;
    probe.SetName(PRMID_PRJ_NAME, "Probe Project", 16);
    probe.SetName(PRMID_SONG_NAME, "Probe Song", 16);
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        SetModelName(TplTrackName(t), "Model", TPL_TRACK_NAME_LENGTH);
        probe.SetName(TplTrackName(t), "Pr" + std::to_string(t + 1), TPL_TRACK_NAME_LENGTH);
    }
    // Off the UI thread, which waits meanwhile: the probe's counts are steady.
    std::string exported;
    std::string saved;
    std::thread worker([&] {
        exported = BuildTrackNameExport(probe);
        std::unique_ptr<CPrjTemplate> tpl(CPrjTemplate::Build(probe));
        saved = tpl->ToFileText();
    });
    worker.join();
    EXPECT_FALSE(probe.listenerSeen.load());
    EXPECT_NE(exported.find("PROJECT\tProbe Project\r\nSONG\tProbe Song\r\n1\tPr1\r\n"), std::string::npos);
    EXPECT_NE(exported.find("\r\n48\tPr48\r\n"), std::string::npos);
    EXPECT_EQ(exported.find("Model"), std::string::npos);
    EXPECT_NE(saved.find("<string>Pr48</string>"), std::string::npos);
    EXPECT_EQ(saved.find("Model"), std::string::npos);

    // The commands' own workers read the model while the UI thread keeps
    // moving a name listener of its own through the notifier's buckets: a
    // listener made on the worker would share those lists with it.
    CPrmListenerTrkName own(TplTrackName(0));
    own.SetNameFormat(TPL_TRACK_NAME_LENGTH, 1);
    int round = 0;
    const auto moveOwn = [&] {
        own.ChangePrm(PrmKeyOf(TplTrackName(++round % RCDR_TRACKS)));
        own.AttachNotifier(&GetPrmNotifier());
    };
    chooser.answer = dir + "/names.txt";
    run.app->OnExportTrackName();
    ASSERT_TRUE(WorkDone(moveOwn));
    chooser.answer = dir + "/a.ostreltpl";
    run.app->OnSaveTemplate();
    ASSERT_TRUE(WorkDone(moveOwn));
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(ReadText(dir + "/names.txt").find("PROJECT\tModel Project\r\nSONG\tModel Song\r\n1\tModel\r\n"), 0u);
    EXPECT_NE(ReadText(dir + "/a.ostreltpl").find("<string>Model</string>"), std::string::npos);
}
