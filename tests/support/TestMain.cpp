// Test entry: the programs' numeric locale rules hold in every test.
#include <gtest/gtest.h>
#include <clocale>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
