// Test entry point: quiet info logging unless SQUISH_TEST_VERBOSE is set.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/base/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("SQUISH_TEST_VERBOSE")) sq::Log::SetQuiet(true);
    return RUN_ALL_TESTS();
}
