/*
 * Shows real message boxes with a button press arranged beforehand, and checks the answer for each
 * button set and the text and caption last shown.
 */
#include "platform/core/MessageBox.h"
#include "support/WindowTest.h"

#include <string>

namespace {

class RealMessageBoxTest : public WindowTest {
protected:
    void TearDown() override
    {
        // Undoes the automatic press and the installed message box handling, so later tests do not
        // inherit them.
        vel::AutoPressRealMessageBoxes(-1);
        vel::SetMessageBoxSink(nullptr);
        WindowTest::TearDown();
    }
};

TEST_F(RealMessageBoxTest, ShowsTheJapaneseTextAndGivesTheButtonPressed)
{
    vel::InstallInteractiveMessageBoxes();
    // press counts buttons from zero: 1 in a Yes/No box is No, and 2 in Yes/No/Cancel is Cancel.
    struct { UINT type; int press; int answer; } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, 1, IDNO},
        {MB_YESNOCANCEL, 2, IDCANCEL},
        {MB_OKCANCEL, 0, IDOK},
        {MB_OK, 0, IDOK},
    };
    for (const auto& c : cases) {
        vel::AutoPressRealMessageBoxes(c.press);
        EXPECT_EQ(MessageBox(nullptr, "プロジェクトを保存しますか？", "警告", c.type), c.answer) << c.type;
    }
    std::string text, caption;
    vel::LastRealMessageBox(text, caption);
    EXPECT_EQ(text, "プロジェクトを保存しますか？");
    EXPECT_EQ(caption, "警告");
}

} // namespace
