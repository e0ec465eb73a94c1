// Base of tests on a dialog made from the shell tests' template
// (IDD_SHELL_TEST of ShellTest.rc): the compiled resources stand in for the
// program's while the test runs, the dialog is created modeless before the
// test and destroyed after it. Dialog is CBaseDialog or a class built on it.
#pragma once

#include "editor/shell/CBaseDialog.h"
#include "editor/shell/data/ShellTestIds.h"
#include "support/ProgramResources.h"
#include "support/WindowTest.h"

#include <type_traits>

template <class Dialog>
class ShellDialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_res.Loaded());
        ASSERT_TRUE(m_dlg.Create(IDD_SHELL_TEST));
    }
    void TearDown() override
    {
        m_dlg.DestroyWindow();
        WindowTest::TearDown();
    }

    ProgramResources m_res{VEL_SHELL_TEST_RES};
    Dialog m_dlg = MakeDialog();

private:
    // A dialog class that takes its template id is given the shell tests' one;
    // one that knows its template is made as it is.
    static Dialog MakeDialog()
    {
        if constexpr (std::is_constructible_v<Dialog, UINT>)
            return Dialog(IDD_SHELL_TEST);
        else
            return Dialog();
    }
};
