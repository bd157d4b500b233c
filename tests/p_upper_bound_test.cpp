/*
 * Rounds a table of p values to five significant digits with p_upper_bound_significant and checks
 * that each prints as expected and does not fall below p.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/procedure_kit.h"

namespace {

std::string printed_g(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

TEST(PUpperBoundSignificant, PrintedBoundIsNeverBelowP) {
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
        EXPECT_EQ(printed_g(bound, 5), c.printed) << c.p;
        // As a double, 0.05f is slightly above 0.05, so the order is judged in single precision; p
        // values under 1e-38 would lose digits or become zero there and are compared as doubles.
        if (c.p >= 1e-38) EXPECT_GE(static_cast<float>(bound), static_cast<float>(c.p)) << c.p;
        else EXPECT_GE(bound, c.p) << c.p;
    }
}

}  // namespace
