// The procedure kit: the probability printed as an upper bound (after a
// fixed or a significant-digit format), a %g figure fitted to its field,
// and the result window closed on every path.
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

TEST(ProbabilityBound, SignificantDigitsBoundNeverBelowP) {
    struct Case {
        double p;
        const char* printed;  // with "%.5g"
    };
    const Case cases[] = {
        {0.6072738, "0.60728"},       // would print 0.60727 as it stands
        {0.05f, "0.05"},              // a float32 0.05 stays 0.05
        {1.0, "1"},
        {0.999996, "1"},
        {1.23456e-5, "1.2346e-05"},
        {1.23454e-5, "1.2346e-05"},
        {7.87e-12, "7.87e-12"},
        {3.1e-40, "3.1e-40"},         // below the float32 range
        {1.234561e-297, "1.2346e-297"},
        {0.0, "0"},
    };
    for (const Case& c : cases) {
        const double bound = p_upper_bound_significant(c.p, 5);
        char text[64];
        std::snprintf(text, sizeof text, "%.5g", bound);
        EXPECT_STREQ(text, c.printed) << c.p;
        if (c.p >= 1e-38) {
            EXPECT_GE(static_cast<float>(bound), static_cast<float>(c.p)) << c.p;
        } else {
            EXPECT_GE(bound, c.p) << c.p;
        }
    }
}

TEST(FitGTest, FewerSignificantDigitsUntilTheFigureFits) {
    struct Case {
        double value;
        int width;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {3.25, 10, 6, "3.25"},                 // fits as %g does
        {1234567, 10, 6, "1.2346e+06"},        // %g: 1.23457e+06, 11 characters
        {0.000123457, 10, 6, "0.00012346"},    // %g: 0.000123457
        {-0.000123457, 10, 6, "-0.0001235"},
        {-1234567, 10, 6, "-1.235e+06"},
        {123456, 6, 6, "123456"},
        {123456, 5, 6, "1e+05"},               // rounds as %g rounds
        {-3.0e38, 4, 6, "-3e+38"},             // nothing fits: the shortest form
        {-0.0, 10, 6, "0"},
        {10.0005, 7, 6, "10.0005"},
        {1234567.0, 7, 6, "1.2e+06"},
        {12345.0, 6, 4, "1e+04"},              // "%.4g" gives "1.234e+04"
        {3.191055, 6, 4, "3.191"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_g(c.value, c.width, c.digits), c.text) << c.value << " in " << c.width;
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
