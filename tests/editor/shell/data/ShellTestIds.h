// Ids of the shell tests' resources (ShellTest.rc).
#pragma once
#define IDD_SHELL_TEST 200
#define IDC_SHELL_TWICE 1001    // string "A\nA\nB"
#define IDC_SHELL_NOSTRING 1002 // no string
#define IDC_SHELL_ONELINE 1003  // a Japanese line written twice
#define IDC_SHELL_REPEAT 1004
#define IDC_SHELL_PATH 1005
