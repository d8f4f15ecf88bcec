#include <gtest/gtest.h>

#include <string>

#include "platform/Invariant.h"

namespace wirbelix {
namespace {

// A broken VERIFY yields false for the caller's recovery every time, the program goes on, and
// stderr gets one line per place (with its file and line), not one per failure.
TEST(Invariant, VerifyReturnsTheConditionAndReportsEachPlaceOnce) {
    int evaluated = 0;
    auto check = [&](int value) { return WIRBELIX_VERIFY((++evaluated, value < 10)); };

    testing::internal::CaptureStderr();
    EXPECT_TRUE(check(3));
    EXPECT_FALSE(check(12));
    EXPECT_FALSE(check(13));
    const int otherLine = __LINE__ + 1;
    const bool other = WIRBELIX_VERIFY(evaluated == 0);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(other);
    EXPECT_EQ(evaluated, 3);  // evaluated once per use, in release builds as well
    EXPECT_NE(err.find("invariant broken: (++evaluated, value < 10)"), std::string::npos) << err;
    EXPECT_EQ(err.find("value < 10"), err.rfind("value < 10")) << "reported twice: " << err;
    EXPECT_NE(err.find("InvariantTest.cpp:" + std::to_string(otherLine) +
                       ": invariant broken: evaluated == 0"),
              std::string::npos)
        << err;
}

// The fatal level ends the process in every build, naming the place and the condition; the
// debug level does so in debug builds and is not even evaluated with NDEBUG.
TEST(InvariantDeathTest, ReleaseAssertAbortsAndDebugAssertVanishesWithNdebug) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const unsigned width = 4;
    EXPECT_DEATH(WIRBELIX_RELEASE_ASSERT(width < 4),
                 "InvariantTest\\.cpp:[0-9]+: fatal: invariant broken: width < 4");
    WIRBELIX_RELEASE_ASSERT(width == 4);  // a condition that holds goes through

    int evaluated = 0;
#ifdef NDEBUG
    WIRBELIX_DEBUG_ASSERT((++evaluated, width < 4));
    EXPECT_EQ(evaluated, 0);
#else
    EXPECT_DEATH(WIRBELIX_DEBUG_ASSERT((++evaluated, width < 4)), "width < 4");
#endif
}

}  // namespace
}  // namespace wirbelix
