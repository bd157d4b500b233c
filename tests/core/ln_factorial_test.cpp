// The ln(n!) table: float32 sums with the rounding of every step kept.
#include "stats/ln_factorial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LnFactorial, AccumulatesFloatRounding) {
    build_ln_factorial();
    EXPECT_EQ(ln_factorial[0], 0.0f);
    EXPECT_EQ(ln_factorial[1], 0.0f);
    EXPECT_EQ(ln_factorial[2], 0.6931472f);
    EXPECT_NEAR(ln_factorial[5], std::log(120.0), 1e-5);
    // The float32 sum with its rounding accumulated, not the float32 of ln(1000!) = 5912.128178.
    EXPECT_EQ(ln_factorial[1000], 5912.1294f);
    EXPECT_NE(ln_factorial[1000], static_cast<float>(std::lgamma(1001.0)));
}

}  // namespace
