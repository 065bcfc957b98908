// File dialogs: the request made of the Win32-style arguments, what comes
// back, and the real (Qt, non-native) chooser.
#include "tests/platform/gui/app_test_util.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace {

// Names and patterns alternate between the bars, and a double bar ends the list. This string holds
// two pairs, so the tests below expect filter 0 to be the template one and filter 1 to be "All".
constexpr const char* kTemplateFilter = "Ostrel Project Template (*.ostreltpl)|*.ostreltpl|All (*.*)|*.*||";

// Takes the place of the current file chooser for as long as the object lives, then puts the
// previous one back. A test that wants the real dialog must therefore not have one of these in
// scope.
class ScriptedChooser : public PlatformFileChooser {
public:
    ScriptedChooser() { m_previous = PlatformSetFileChooser(this); }
    ~ScriptedChooser() override { PlatformSetFileChooser(m_previous); }
    std::string answer;   // empty: cancelled
    std::vector<PlatformFileRequest> asked;
    bool Choose(const PlatformFileRequest& request, std::string* path) override
    {
        // The request is copied, so a test can still look at it after the dialog has returned.
        asked.push_back(request);
        *path = answer;
        // An empty answer is reported as false, which is how a cancelled dialog looks to the
        // caller.
        return !answer.empty();
    }

private:
    PlatformFileChooser* m_previous = nullptr;
};

class FileDialogs : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The process id in the name keeps test processes that run side by side out of each
        // other's folder.
        dir = std::filesystem::temp_directory_path() / ("h22-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test looks for it. It is the one existing file that the cases below count on.
        std::ofstream(dir / "song.ostreltpl") << "x";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        AppTest::TearDown();
    }
    std::filesystem::path dir;
};

}   // namespace

TEST_F(FileDialogs, FiltersAndTheInitialNameBecomeTheRequest)
{
    const auto filters = PlatformParseFileFilter(kTemplateFilter);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "Ostrel Project Template (*.ostreltpl)");
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.ostreltpl"});
    EXPECT_EQ(filters[1].patterns, std::vector<std::string>{"*"});   // "*.*": names need no dot here
    // "Broken" has a name but an empty pattern, so it is dropped and only "Docs" is counted.
    EXPECT_EQ(PlatformParseFileFilter("Docs|*.txt; *.TXT|Broken|").size(), 1u);
    EXPECT_EQ(PlatformParseFileFilter("Docs|*.txt; *.TXT||")[0].patterns, (std::vector<std::string>{"*.txt", "*.TXT"}));
    EXPECT_TRUE(PlatformParseFileFilter(nullptr).empty());

    struct Case {
        const char* initial;
        const char* filter;
        std::string directory, fileName;
        int filterIndex;
        std::size_t filterCount;
    };
    // A wildcard leaves the directory and the file name empty and only chooses a filter. "*.txt"
    // matches neither given filter, so it is added in front: 2 + 1 = 3 filters, with index 0
    // selected.
    const Case cases[] = {
        {"*.ostreltpl", kTemplateFilter, "", "", 0, 2},              // the wildcard picks its filter
        {"*.*", kTemplateFilter, "", "", 1, 2},
        {"*.txt", kTemplateFilter, "", "", 0, 3},                    // not among them: put first
        {"/home/me/set.ostreltpl", kTemplateFilter, "/home/me", "set.ostreltpl", 0, 2},
        {"plain", nullptr, "", "plain", 0, 0},
        {nullptr, kTemplateFilter, "", "", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial ? c.initial : "(null)");
        CFileDialog dialog(TRUE, "ostreltpl", c.initial, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, c.filter);
        const PlatformFileRequest& r = dialog.GetRequest();
        EXPECT_TRUE(r.open);
        EXPECT_EQ(r.directory, c.directory);
        EXPECT_EQ(r.fileName, c.fileName);
        EXPECT_EQ(r.filterIndex, c.filterIndex);
        EXPECT_EQ(r.filters.size(), c.filterCount);
        EXPECT_EQ(r.defaultExtension, "ostreltpl");
        EXPECT_EQ(r.flags, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    }
}

TEST_F(FileDialogs, WhatTheChooserGivesIsCheckedAndCompletedByTheFlags)
{
    ScriptedChooser chooser;
    wndtest::RecWnd parent;
    ASSERT_TRUE(parent.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP));
    struct Case {
        BOOL open;
        DWORD flags;
        std::string answer;
        INT_PTR result;
        std::string path;
    };
    const std::string d = dir.string();
    // The first row works only if the extension is added before the existence check: "song" itself
    // is not on disk, but "song.ostreltpl" is.
    const Case cases[] = {
        {TRUE, OFN_FILEMUSTEXIST, d + "/song", IDOK, d + "/song.ostreltpl"},   // the default extension
        {TRUE, OFN_FILEMUSTEXIST, d + "/missing.ostreltpl", IDCANCEL, ""},
        {TRUE, 0, d + "/missing.ostreltpl", IDOK, d + "/missing.ostreltpl"},
        {FALSE, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, d + "/new.v2", IDOK, d + "/new.v2"},   // has an extension
        {FALSE, OFN_PATHMUSTEXIST, d + "/nofolder/new", IDCANCEL, ""},
        {FALSE, 0, "", IDCANCEL, ""},   // cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        chooser.answer = c.answer;
        CFileDialog dialog(c.open, "ostreltpl", "*.ostreltpl", c.flags, kTemplateFilter, &parent);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetPathName(), c.path);
        EXPECT_EQ(chooser.asked.back().parent, parent.m_hWnd);
        EXPECT_EQ(chooser.asked.back().open, c.open != FALSE);
    }
    chooser.answer = d + "/song";
    CFileDialog dialog(TRUE, "ostreltpl", nullptr, 0, kTemplateFilter);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFileName(), "song.ostreltpl");
    EXPECT_EQ(dialog.GetFileExt(), "ostreltpl");
}

TEST_F(FileDialogs, TheRealChooserIsQtsOwnDialogWithTheFiltersAndDefaultExtension)
{
    QStringList filters;
    QString suffix;
    bool native = true;
    // The zero timer fires once an event loop runs, which here is the one inside DoModal. It has
    // to be set up first, because DoModal blocks until the dialog is closed.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        filters = d->nameFilters();
        suffix = d->defaultSuffix();
        // The option says "not native", so it is inverted. As the variable starts out true, the
        // check also fails if this callback never ran.
        native = !d->testOption(QFileDialog::DontUseNativeDialog);
        d->selectFile(QString::fromStdString((dir / "chosen").string()));
        // QFileDialog makes accept() protected, so the slot is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    // The initial name carries both a folder and a wildcard. "chosen.ostreltpl" does not exist in
    // that folder, so the overwrite flag has nothing to ask about.
    CFileDialog dialog(FALSE, "ostreltpl", (dir / "*.ostreltpl").c_str(), OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       kTemplateFilter);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), (dir / "chosen.ostreltpl").string());
    EXPECT_FALSE(native);
    // "*.*" reaches Qt as "*", in line with what the filter parser is expected to give above.
    EXPECT_EQ(filters, (QStringList{"Ostrel Project Template (*.ostreltpl)", "All (*)"}));
    EXPECT_EQ(suffix, "ostreltpl");
}
