// The main of the test programs above the core: the program starts as every program does, then
// runs its tests.
#include <gtest/gtest.h>

#include "layout/startup.h"

int main(int argc, char** argv) {
    qv_startup();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
