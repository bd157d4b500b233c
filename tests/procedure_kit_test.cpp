// The procedure kit: the probability printed as an upper bound, a %g
// figure fitted to its field, and the result window closed on every path.
#include "shell/procedure_kit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/kit.h"
#include "tests/worksheet_fixture.h"

namespace {

std::string printed(const char* format, double p, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, format, p_upper_bound(p, decimals));
    return text;
}

TEST(ProbabilityBound, RoundsUpAtTheFormatsLastDigit) {
    struct Case {
        double p;
        const char* format;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {0.000494, "%07.5f", 5, "0.00050"},   // to nearest: 0.00049, below p
        {0.06105f, "%06.4f", 4, "0.0611"},    // float32 0.06105 to nearest: 0.0610
        {0.05f, "%07.5f", 5, "0.05000"},      // exactly 0.05 in float32 stays
        {0.05f, "%06.4f", 4, "0.0500"},
        {1.0, "%07.5f", 5, "1.00000"},
        {0.0, "%07.5f", 5, "0.00001"},        // a tail beyond a cut: never "p < 0"
        {0.123456, "%.3f", 3, "0.124"},
        {0.99999, "%06.4f", 4, "1.0000"},
        {1e-9, "%07.5f", 5, "0.00001"},
        {1e-64, "%07.5f", 5, "0.00001"},      // below float32's range: never "p < 0"
    };
    for (const Case& c : cases) EXPECT_EQ(printed(c.format, c.p, c.decimals), c.expected) << c.p;
}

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
    for (const Case& c : cases) EXPECT_EQ(fit_g(c.value, c.width, c.digits), c.text) << c.value;
}

TEST(ResultWindowTest, ClosesOnEveryPathAndOnlyItself) {
    start_empty_worksheet();
    {
        ResultWindow window(" T ", WindowStyle::DirectInput);
        ASSERT_TRUE(window);
        EXPECT_EQ(window_count(), 1);
        EXPECT_EQ(active_window_attr(), 0x1E);
    }
    EXPECT_EQ(window_count(), 0);
    {
        ResultWindow window(" T ", WindowStyle::Worksheet);
        EXPECT_EQ(active_window_attr(), 0x70);
        headless_keys({KEY_ENTER});
        window.finish();
        EXPECT_EQ(window_count(), 0);
        EXPECT_EQ(headless_keys_left(), 0);
    }
    EXPECT_EQ(window_count(), 0);
}

}  // namespace
