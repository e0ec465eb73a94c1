// Test entry: the programs' numeric locale rules hold in every test.
#include <gtest/gtest.h>
#include <clocale>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Earlier tests of a run leave threads behind (audio, display), and a
    // forked death-test child can inherit one of their locks held: every
    // death test starts the program afresh instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
