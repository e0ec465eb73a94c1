// Test entry: the programs' numeric locale rules hold in every test. With a
// display the host application object exists, so window tests can run.
#include <gtest/gtest.h>
#include <clocale>

#include "platform/window/WinUser.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    static int s_argc = 1;
    vel::EnsureApplication(&s_argc, argv);
    return RUN_ALL_TESTS();
}
