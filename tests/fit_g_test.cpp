#include <gtest/gtest.h>

#include "shell/procedure_kit.h"

namespace {

TEST(FitGTest, FewerSignificantDigitsUntilTheFigureFits) {
    const struct {
        double value;
        int width;
        const char* text;
    } cases[] = {
        {3.25, 10, "3.25"},                 // fits as %g does
        {1234567, 10, "1.2346e+06"},        // %g: 1.23457e+06, 11 characters
        {0.000123457, 10, "0.00012346"},    // %g: 0.000123457
        {-0.000123457, 10, "-0.0001235"},
        {-1234567, 10, "-1.235e+06"},
        {123456, 6, "123456"},
        {123456, 5, "1e+05"},               // rounds as %g rounds
        {-3.0e38, 4, "-3e+38"},             // nothing fits: the shortest form
        {-0.0, 10, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_g(c.value, c.width), c.text) << c.value << " in " << c.width;
}

}  // namespace
