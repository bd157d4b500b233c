#include <gtest/gtest.h>

#include "shell/procedure_kit.h"

namespace {

TEST(FittedGTest, FewerDigitsUntilTheFieldHoldsIt) {
    struct Case {
        double value;
        int width;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {10.0005, 7, 6, "10.0005"},       // fits as it is
        {1234567.0, 7, 6, "1.2e+06"},     // "1.23457e+06" is 11 wide
        {1234567.0, 6, 6, "1e+06"},
        {12345.0, 6, 4, "1e+04"},         // "%.4g" gives "1.234e+04"
        {0.000123456, 7, 6, "0.00012"},
        {3.191055, 6, 4, "3.191"},
        {-2.7e-10, 4, 6, "-3e-10"},       // one digit at the least, even if wider
    };
    for (const Case& c : cases) EXPECT_EQ(fitted_g(c.value, c.width, c.digits), c.text) << c.value;
}

}  // namespace
