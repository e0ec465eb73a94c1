/*
 * Checks where the file dialogs start, what they hand back and which folder they remember, without
 * showing a dialog. The fixture installs a hook that records each request and returns a prepared
 * answer, so a test sets the answer first, calls BrowseForFile or BrowseForSaveFile, and then
 * looks at the request, the path and the profile entry. The remembered folder lives in the test
 * profile and carries over from one call to the next within a test.
 */
#include "engine/database/BrowseFile.h"
#include "platform/framework/CFileDialog.h"
#include "support/ProgramResources.h"
#include "support/ShellTestDialog.h"
#include "support/TestProfile.h"
#include "support/WindowTest.h"

#include <filesystem>

namespace {

class BrowseFile : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A skip in the base class only leaves that function, so it has to be asked for here
        // before going on.
        if (IsSkipped())
            return;
        // Only the folders are created. The files named in these tests do not exist, and the
        // starting places must work without them.
        std::filesystem::create_directories(m_files / "def");
        std::filesystem::create_directories(m_files / "m");
        m_default = m_files / "def/Sample.vlm";
        // The hook captures this fixture, so TearDown must put the previous one back before the
        // fixture goes away.
        m_previous = vel::SetFileDialogHook([this](const vel::FileDialogRequest& r) {
            m_requests.push_back(r);
            return m_answer;
        });
    }
    void TearDown() override
    {
        vel::SetFileDialogHook(m_previous);
        WindowTest::TearDown();
    }
    void Choose(const std::string& path)
    {
        m_answer.ok = true;
        m_answer.paths = {path};
    }
    // The fallback "(none)" tells an entry that was never written from one that holds an empty
    // text.
    CString Stored() { return m_profile.App().GetProfileString("Config", "Picture Folder", "(none)"); }

    TestProfile m_profile;
    TempFolder m_files;
    std::string m_default;
    vel::FileDialogHook m_previous;
    vel::FileDialogAnswer m_answer;
    std::vector<vel::FileDialogRequest> m_requests;
};

TEST_F(BrowseFile, ChoiceKeepsTheFolderWithItsSeparatorAndTheWholePath)
{
    // The resources must be in place before the dialog is created from its template.
    ProgramResources res{VEL_SHELL_TEST_RES};
    ShellTestDialog parent;
    ASSERT_TRUE(parent.Create(IDD_SHELL_TEST));
    std::string chosen = m_files / "m/x.bmp";
    Choose(chosen);

    EXPECT_EQ(BrowseForFile(&parent, "Config", "Picture Folder", parent.m_path, "Pictures (*.bmp)|*.bmp||",
                            m_default.c_str(), "画像ファイルを開く"),
              1);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests[0].open);
    EXPECT_EQ(m_requests[0].title, "画像ファイルを開く");
    EXPECT_EQ(m_requests[0].initialPath, m_files / "def/") << "no entry yet: the default path's folder";
    EXPECT_STREQ(parent.m_path, chosen.c_str());
    EXPECT_STREQ(Stored(), (m_files / "m/").c_str());
    // The parent's controls were refreshed with the whole path, so reading
    // them back keeps the folder.
    parent.UpdateData(TRUE);
    EXPECT_STREQ(parent.m_path, chosen.c_str());

    // The next dialog starts in the remembered folder.
    CString next;
    Choose(m_files / "m/y.bmp");
    // The path passed in is empty, so the folder remembered from the first choice decides the
    // start.
    EXPECT_EQ(BrowseForFile(nullptr, "Config", "Picture Folder", next, "", m_default.c_str(), ""), 1);
    EXPECT_EQ(m_requests.back().initialPath, m_files / "m/");
    parent.DestroyWindow();
}

TEST_F(BrowseFile, StartingPlaces)
{
    Choose(m_files / "m/x.bmp");
    CString path;
    // A remembered folder that has gone falls back to the default path's.
    m_profile.App().WriteProfileString("Config", "Picture Folder", (m_files / "gone/").c_str());
    BrowseForFile(nullptr, "Config", "Picture Folder", path, "", m_default.c_str(), "");
    EXPECT_EQ(m_requests.back().initialPath, m_files / "def/");

    // A file name given starts on that file; a folder given starts there.
    path = (m_files / "def/old.bmp").c_str();
    // The first call has stored m/ as the remembered folder, yet the path given wins over it. Each
    // call also replaces path with the choice, so it is set again before the next one.
    BrowseForFile(nullptr, "Config", "Picture Folder", path, "", m_default.c_str(), "");
    EXPECT_EQ(m_requests.back().initialPath, m_files / "def/old.bmp");
    path = (m_files / "def/").c_str();
    BrowseForFile(nullptr, "Config", "Picture Folder", path, "", m_default.c_str(), "");
    EXPECT_EQ(m_requests.back().initialPath, m_files / "def/");
}

TEST_F(BrowseFile, CancelChangesNothing)
{
    m_answer.ok = false;
    CString path = "kept.bmp";
    // Neither the path nor the profile may change on a cancel, and the result is 0 instead of 1.
    EXPECT_EQ(BrowseForFile(nullptr, "Config", "Picture Folder", path, "", m_default.c_str(), ""), 0);
    EXPECT_STREQ(path, "kept.bmp");
    EXPECT_STREQ(Stored(), "(none)");
}

TEST_F(BrowseFile, SaveDialogUsesItsOwnTitle)
{
    Choose(m_files / "m/frame.bmp");
    CString path;
    EXPECT_EQ(BrowseForSaveFile(nullptr, "Config", "Picture Folder", path, "BMP (*.bmp)|*.bmp||", m_default.c_str()), 1);
    EXPECT_FALSE(m_requests.back().open);
    // BrowseForSaveFile takes no title, and the request carries an empty one.
    EXPECT_EQ(m_requests.back().title, "");
    EXPECT_STREQ(path, (m_files / "m/frame.bmp").c_str());
    EXPECT_STREQ(Stored(), (m_files / "m/").c_str());
}

} // namespace
