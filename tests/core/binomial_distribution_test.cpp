#include "stats/binomial_distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "stats/ln_factorial.h"

namespace {

struct Line {
    bool shown;
    int cut;
    double tail;
};

struct DistributionCase {
    double p;
    int x;
    int n;
    double two_tailed;
    Line lower[3];
    Line upper[3];
    double greater;
    double equal;
    double less;
};

// From R, computed once with d = dbinom(0:n, n, p):
//   two-tailed: sum(d[d <= d[x+1] * (1 + 1e-7) | d <= d[x+1] + 1e-8]), the
//     tie rule of binom.test plus this test's absolute 1e-8; binom.test's
//     own p beside it where the 1e-8 makes it differ;
//   lower line: k = qbinom(a, n, p) - 1, pbinom(k, n, p) (none when k < 0);
//   upper line: k = n - qbinom(a, n, 1 - p) + 1, pbinom(k - 1, n, p,
//     lower.tail = FALSE) (none when k > n);
//   P(X > x), P(X = x), P(X < x): pbinom upper, dbinom, pbinom(x - 1).
// Tails are shown from N = 8 on; "none" rows are {false, 0, 0}.
constexpr Line NONE = {false, 0, 0};
const DistributionCase CASES[] = {
    // Every level passed where its threshold is reached: the 2.5% row is
    // x<=0, not x<=1 0.03516, and the 5% row x<=1, not x<=2 0.1445.
    {0.5, 1, 8, 0.0703125,
     {{true, 0, 0.00390625}, {true, 0, 0.00390625}, {true, 1, 0.0351563}},
     {{true, 8, 0.00390625}, {true, 8, 0.00390625}, {true, 7, 0.0351563}},
     0.964844, 0.03125, 0.00390625},
    // P(0) = P(1) tie: 1, as binom.test (the float32 terms alone give 0.6073).
    {0.125, 0, 7, 1, {NONE, NONE, NONE}, {NONE, NONE, NONE}, 0.607304, 0.392696, 0},
    // P(X > 10) summed directly: 7.875e-12 (1 - lt - P(x) gives -8.347e-07).
    // binom.test 2.13272e-10: the 1e-8 counts P(9) with P(10).
    {0.02, 10, 30, 5.00587e-09,
     {NONE, NONE, NONE},
     {{true, 4, 0.00289348}, {true, 3, 0.0217178}, {true, 3, 0.0217178}},
     7.87481e-12, 2.05397e-10, 1},
    // P(X > 60) summed directly: 0.0002779 (1 - lt - P(x) gives 0.0001957).
    {0.2, 60, 200, 0.000734116,
     {{true, 25, 0.00362875}, {true, 28, 0.0179292}, {true, 30, 0.0430216}},
     {{true, 56, 0.00409941}, {true, 52, 0.0235728}, {true, 50, 0.0493533}},
     0.000277908, 0.000219787, 0.999502},
    // The mass at one end: the upper walk stops at 0, never past it.
    {0.001, 0, 8, 1,
     {NONE, NONE, NONE},
     {{true, 2, 2.78882e-05}, {true, 1, 0.00797206}, {true, 1, 0.00797206}},
     0.00797206, 0.992028, 0},
    {0.3, 7, 20, 0.629498,
     {{true, 0, 0.000797923}, {true, 1, 0.00763726}, {true, 2, 0.0354831}},
     {{true, 13, 0.00127888}, {true, 11, 0.0171448}, {true, 10, 0.0479619}},
     0.227728, 0.164262, 0.60801},
    {0.5, 500, 1000, 1,
     {{true, 458, 0.00431997}, {true, 468, 0.0231456}, {true, 473, 0.0468436}},
     {{true, 542, 0.00431997}, {true, 532, 0.0231456}, {true, 527, 0.0468436}},
     0.487387, 0.025225, 0.487387},
    // float32 underflows: the two-tailed p and P(x) come from double.
    // binom.test 1e-80.
    {1e-40, 2, 2, 2e-40, {NONE, NONE, NONE}, {NONE, NONE, NONE}, 0, 1e-80, 1},
    // binom.test 1.86653e-301.
    {0.5, 0, 1000, 5.948e-08,
     {{true, 458, 0.00431997}, {true, 468, 0.0231456}, {true, 473, 0.0468436}},
     {{true, 542, 0.00431997}, {true, 532, 0.0231456}, {true, 527, 0.0468436}},
     1, 9.33264e-302, 0},
    // P(12) alone reaches 0.005 and 0.025: nothing on those rows.
    {0.75, 9, 12, 1,
     {{true, 4, 0.00278151}, {true, 5, 0.0142528}, {true, 5, 0.0142528}},
     {NONE, NONE, {true, 12, 0.0316764}},
     0.390675, 0.258104, 0.351221},
    {0.5, 1, 2, 1, {NONE, NONE, NONE}, {NONE, NONE, NONE}, 0.25, 0.5, 0.25},
    // P(X > 995) underflows float32.  binom.test 4.53541e-38.
    {0.9, 995, 1000, 3.49985e-08,
     {{true, 874, 0.00453214}, {true, 880, 0.0219961}, {true, 883, 0.0433439}},
     {{true, 925, 0.00375977}, {true, 919, 0.0230967}, {true, 916, 0.0485025}},
     1.1443e-39, 2.44212e-38, 1},
};

// The float32 table of ln(k!) carries its accumulated rounding into the
// coefficients: about 1e-3 relative at N = 1000.
constexpr double RELATIVE = 2e-3;

void expect_close(double got, double expected, const char* what) {
    EXPECT_NEAR(got, expected, RELATIVE * std::fabs(expected)) << what;
}

void expect_lines(const TailLine* got, const Line* expected, const char* end) {
    for (int level = 0; level < BINOMIAL_TAIL_LEVELS; ++level) {
        EXPECT_EQ(got[level].shown, expected[level].shown) << end << " level " << level;
        if (!expected[level].shown) continue;
        EXPECT_EQ(got[level].cut, expected[level].cut) << end << " level " << level;
        expect_close(got[level].tail, expected[level].tail, end);
    }
}

TEST(BinomialDistribution, AgainstR) {
    build_ln_factorial();
    for (const DistributionCase& c : CASES) {
        SCOPED_TRACE(::testing::Message() << "p " << c.p << " x " << c.x << " N " << c.n);
        const BinomialDistribution got = compute_binomial_distribution(c.p, c.x, c.n, ln_factorial);
        expect_close(got.two_tailed_p, c.two_tailed, "two-tailed");
        EXPECT_EQ(got.tails_shown, c.n >= 8);
        if (got.tails_shown) {
            expect_lines(got.lower, c.lower, "lower");
            expect_lines(got.upper, c.upper, "upper");
        }
        expect_close(got.greater, c.greater, "P(X > x)");
        expect_close(got.equal, c.equal, "P(X = x)");
        expect_close(got.less, c.less, "P(X < x)");
    }
}

// The distribution the plain way, every pass apart, kept as the reference
// for the figures to the last bit: each P(i) in double from the float32
// table's coefficient, its exact log from lgamma for the ties, float32 sums
// taken in double and rounded, each beside its double twin.
namespace reference {

struct TwinSum {
    float single = 0.0f;
    double twin = 0.0;

    void add(double term) {
        single = static_cast<float>(single + static_cast<double>(static_cast<float>(term)));
        twin += term;
    }
    double value() const { return single < FLT_MIN ? twin : single; }
};

double log_powers(double p, int n, int i) {
    double sum = 0;
    if (i > 0) sum += i * std::log(p);
    if (n - i > 0) sum += (n - i) * std::log1p(-p);
    return sum;
}

double exact_log_choose(int n, int k) {
    return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0);
}

double two_tailed(const std::vector<double>& value, const std::vector<double>& exact_log, int x) {
    const float limit = static_cast<float>(static_cast<float>(value[x]) + 1e-08);
    const double log_limit = exact_log[x] + std::log1p(1e-7);
    TwinSum sum;
    for (size_t i = 0; i < value.size(); ++i)
        if (static_cast<float>(value[i]) <= limit || exact_log[i] <= log_limit) sum.add(value[i]);
    return std::min(sum.value(), 1.0);
}

void walk(const std::vector<double>& terms, int start, int step, TailLine* lines) {
    const int n = static_cast<int>(terms.size()) - 1;
    TwinSum cum;
    int level = 0;
    for (int i = start; level < BINOMIAL_TAIL_LEVELS && i >= 0 && i <= n; i += step) {
        const double reached = static_cast<double>(cum.single) + static_cast<float>(terms[i]);
        for (; level < BINOMIAL_TAIL_LEVELS && BINOMIAL_TAIL_THRESHOLDS[level] <= reached; ++level)
            lines[level] = {cum.twin > 0, i - step, cum.value()};
        cum.add(terms[i]);
    }
}

TwinSum sum(const std::vector<double>& terms, int from, int to) {
    TwinSum total;
    for (int i = from; i <= to; ++i) total.add(terms[i]);
    return total;
}

double far_tail(const TwinSum& direct, const TwinSum& other, double point) {
    if (direct.single > 0.5f) return static_cast<float>(1.0 - other.single - point);
    return direct.value();
}

BinomialDistribution distribution(double p, int x, int n) {
    std::vector<double> value(n + 1);
    std::vector<double> exact_log(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double table_log_choose =
            static_cast<double>(ln_factorial[n]) - ln_factorial[i] - ln_factorial[n - i];
        value[i] = std::exp(table_log_choose + log_powers(p, n, i));
        exact_log[i] = exact_log_choose(n, i) + log_powers(p, n, i);
    }
    BinomialDistribution result{};
    result.two_tailed_p = two_tailed(value, exact_log, x);
    result.tails_shown = n >= BINOMIAL_TAILS_MIN_TRIALS;
    if (result.tails_shown) {
        walk(value, 0, 1, result.lower);
        walk(value, n, -1, result.upper);
    }
    const TwinSum below = sum(value, 0, x - 1);
    const TwinSum above = sum(value, x + 1, n);
    const bool lower_is_direct = 2 * x <= n;
    result.less = lower_is_direct ? below.value() : far_tail(below, above, value[x]);
    result.greater = lower_is_direct ? far_tail(above, below, value[x]) : above.value();
    result.equal = static_cast<float>(value[x]) < FLT_MIN ? value[x] : static_cast<float>(value[x]);
    return result;
}

}  // namespace reference

uint64_t bits(double value) { return std::bit_cast<uint64_t>(value); }

void expect_same_bits(const TailLine* got, const TailLine* expected, const char* end) {
    for (int level = 0; level < BINOMIAL_TAIL_LEVELS; ++level) {
        EXPECT_EQ(got[level].shown, expected[level].shown) << end << " level " << level;
        EXPECT_EQ(got[level].cut, expected[level].cut) << end << " level " << level;
        EXPECT_EQ(bits(got[level].tail), bits(expected[level].tail)) << end << " level " << level;
    }
}

void expect_same_bits(const BinomialDistribution& got, const BinomialDistribution& expected) {
    EXPECT_EQ(bits(got.two_tailed_p), bits(expected.two_tailed_p)) << "two-tailed";
    EXPECT_EQ(got.tails_shown, expected.tails_shown);
    expect_same_bits(got.lower, expected.lower, "lower");
    expect_same_bits(got.upper, expected.upper, "upper");
    EXPECT_EQ(bits(got.greater), bits(expected.greater)) << "P(X > x)";
    EXPECT_EQ(bits(got.equal), bits(expected.equal)) << "P(X = x)";
    EXPECT_EQ(bits(got.less), bits(expected.less)) << "P(X < x)";
}

// Every figure to the last bit against the reference: probabilities from
// float32 underflow to one end's mass, exact ties at p = 0.5, terms at
// and below exp's underflow, and every x for the small N, a spread of x
// for the large.
TEST(BinomialDistribution, SameBitsAsThePlainComputation) {
    build_ln_factorial();
    const double probabilities[] = {1e-40, 1e-6, 0.001, 0.02, 0.125, 0.2,
                                    0.3, 1.0 / 3, 0.5, 0.75, 0.9, 0.999};
    const int trials[] = {1, 2, 7, 8, 12, 30, 200, 999, 1000};
    for (double p : probabilities)
        for (int n : trials)
            for (int x = 0; x <= n; x += n <= 30 ? 1 : 37) {
                SCOPED_TRACE(::testing::Message() << "p " << p << " x " << x << " N " << n);
                expect_same_bits(compute_binomial_distribution(p, x, n, ln_factorial),
                                 reference::distribution(p, x, n));
            }
    for (int x : {0, 1, 480, 499, 500, 501, 520, 999, 1000})
        expect_same_bits(compute_binomial_distribution(0.5, x, 1000, ln_factorial),
                         reference::distribution(0.5, x, 1000));
}

// At p = (k + 1) / (N + 1), P(k) = P(k + 1) in exact arithmetic, while the
// float32 terms may differ in their last place: the exact logs decide,
// with either of the two observed.
TEST(BinomialDistribution, SameBitsAsThePlainComputationAtTies) {
    build_ln_factorial();
    for (int n = 2; n <= 60; ++n)
        for (int k = 0; k < n; ++k) {
            const double p = (k + 1.0) / (n + 1);
            for (int x : {k, k + 1}) {
                SCOPED_TRACE(::testing::Message() << "p " << p << " x " << x << " N " << n);
                expect_same_bits(compute_binomial_distribution(p, x, n, ln_factorial),
                                 reference::distribution(p, x, n));
            }
        }
}

}  // namespace
