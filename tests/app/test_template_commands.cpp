// The three File commands of templates through the application object: what
// their file dialogs are asked, the remembered path, the lock switch (load
// refused, save and export not), and the work on its thread under a progress
// dialog with its notice on failure.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "app/DlgProgress.h"
#include "app/Templates.h"
#include "platform/afxdlgs.h"
#include "platform/gui.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/app/app_test_util.h"
#include "tests/app/file_chooser_stub.h"

namespace {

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

    // The progress dialog's worker has finished and the dialog is gone.
    bool WorkDone()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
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
