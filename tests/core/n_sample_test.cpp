#include "stats/n_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>


namespace {

using Groups = std::vector<std::vector<float>>;

struct Ranked {
    float rank_sums[MAX_GROUPS] = {};
    int16_t sizes[MAX_GROUPS] = {};
    int n = 0;
    TieSummary ties{};
};

// Pools the groups, sorts the values and ranks them as the test does.
Ranked rank_groups(const Groups& groups) {
    std::vector<std::pair<float, int16_t>> pooled;
    Ranked ranked;
    for (size_t g = 0; g < groups.size(); ++g) {
        for (float v : groups[g]) pooled.emplace_back(v, static_cast<int16_t>(g));
        ranked.sizes[g] = static_cast<int16_t>(groups[g].size());
    }
    std::sort(pooled.begin(), pooled.end());
    std::vector<float> values;
    std::vector<int16_t> owners;
    for (const auto& [value, owner] : pooled) {
        values.push_back(value);
        owners.push_back(owner);
    }
    ranked.n = static_cast<int>(values.size());
    ranked.ties = add_tied_ranks(values.data(), owners.data(), ranked.n, ranked.rank_sums);
    return ranked;
}

TEST(NSampleMedianTest, OddAndEvenSizes) {
    const std::vector<float> odd = {1.0f, 2.0f, 7.0f};
    const std::vector<float> even = {1.0f, 2.0f, 4.0f, 9.0f};
    EXPECT_EQ(median_of_sorted(odd.data(), 3), 2.0f);
    EXPECT_EQ(median_of_sorted(even.data(), 4), 3.0f);
    EXPECT_EQ(median_of_sorted(odd.data(), 1), 1.0f);
}

// References: R kruskal.test(list(...)) for KWt and df; KW uncorrected is
// kruskal.test(...)$statistic * (1 - sum(t^3 - t) / (N^3 - N)) with t the
// sizes of table(x); rank sums tapply(rank(x), g, sum).
TEST(KruskalWallisTest, AgainstReference) {
    struct Case {
        Groups groups;
        float rank_sums[3];
        float tie_sum;
        double kw;
        double kwt;
    };
    const Case cases[] = {
        {{{2.9f, 3.0f, 2.5f, 2.6f, 3.2f}, {3.8f, 2.7f, 4.0f, 2.4f}, {2.8f, 3.4f, 3.7f, 2.2f, 2.0f}},
         {36.0f, 36.0f, 33.0f}, 0.0f, 0.7714285714, 0.7714285714},
        {{{1, 2, 2, 3, 5}, {2, 4, 4, 6, 7, 7}, {5, 8, 9, 9, 10}}, {20.5f, 49.0f, 66.5f}, 48.0f,
         9.382352941, 9.494047619},
    };
    for (const Case& c : cases) {
        const Ranked r = rank_groups(c.groups);
        for (int g = 0; g < 3; ++g) EXPECT_EQ(r.rank_sums[g], c.rank_sums[g]);
        EXPECT_EQ(r.ties.tie_sum, c.tie_sum);
        EXPECT_FALSE(r.ties.all_tied);
        const KruskalWallis kw = compute_kruskal_wallis(r.rank_sums, r.sizes, 3, r.n, r.ties);
        EXPECT_NEAR(kw.kw, c.kw, 1e-5);
        EXPECT_NEAR(kw.kwt, c.kwt, 1e-5);
        EXPECT_EQ(kw.df, 2);
    }
}

// The p of the test is this system's own chi-square approximation.
TEST(KruskalWallisTest, ProbabilityFromTheChiSquareTail) {
    const Ranked r = rank_groups({{1, 2, 2, 3, 5}, {2, 4, 4, 6, 7, 7}, {5, 8, 9, 9, 10}});
    const KruskalWallis kw = compute_kruskal_wallis(r.rank_sums, r.sizes, 3, r.n, r.ties);
    EXPECT_NEAR(kw.p, 0.00868, 2e-5);  // R: p-value 0.008677 of the same call
}

TEST(KruskalWallisTest, AllTiedGivesNoStatisticAndNoEvidence) {
    const Ranked r = rank_groups({{4, 4}, {4, 4, 4}, {4}});
    EXPECT_TRUE(r.ties.all_tied);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(r.rank_sums[g], 3.5f * r.sizes[g]);
    const KruskalWallis kw = compute_kruskal_wallis(r.rank_sums, r.sizes, 3, r.n, r.ties);
    EXPECT_EQ(kw.kw, 0.0f);
    EXPECT_EQ(kw.kwt, 0.0f);
    EXPECT_EQ(kw.p, 1.0f);
}

// Reference: R, |mean rank j - mean rank l| against
// qnorm(1 - 0.05 / (k (k - 1))) * sqrt(N (N + 1) / 12 * (1/nj + 1/nl)):
// pair (1,2) 4.067 < 6.902, (1,3) 9.2 > 7.208, (2,3) 5.133 < 6.902.
TEST(KruskalWallisTest, PairwiseComparisons) {
    const Ranked r = rank_groups({{1, 2, 2, 3, 5}, {2, 4, 4, 6, 7, 7}, {5, 8, 9, 9, 10}});
    auto differ = [&](int j, int l) {
        return groups_differ(r.rank_sums[j], r.sizes[j], r.rank_sums[l], r.sizes[l], r.n, 3);
    };
    EXPECT_FALSE(differ(0, 1));
    EXPECT_TRUE(differ(0, 2));
    EXPECT_FALSE(differ(1, 2));
}

// Four groups: the critical z is the table's k = 4 entry, 2.638.  Reference:
// R, as above: pair (1,3) 2.694 and (1,4) 2.449 standard errors apart, so
// the k = 5 entry (2.807) would miss the first and the k = 3 entry (2.394)
// would add the second.
const Groups FOUR_GROUPS = {{2, 5, 18, 33, 21, 8},
                            {43, 10, 14, 56, 53, 47},
                            {68, 64, 45, 44, 32, 42},
                            {39, 66, 28, 15, 54, 71}};

TEST(KruskalWallisTest, PairwiseComparisonsOfFourGroupsUseTheirOwnCriticalZ) {
    const Ranked r = rank_groups(FOUR_GROUPS);
    const float expected_sums[4] = {32, 78, 98, 92};  // R: tapply(rank(x), g, sum)
    for (int g = 0; g < 4; ++g) EXPECT_EQ(r.rank_sums[g], expected_sums[g]);
    const KruskalWallis kw = compute_kruskal_wallis(r.rank_sums, r.sizes, 4, r.n, r.ties);
    EXPECT_NEAR(kw.kwt, 8.92, 1e-5);  // R: kruskal.test(x, g)$statistic
    EXPECT_EQ(kw.df, 3);
    std::vector<std::pair<int, int>> differing;
    for (int j = 0; j < 4; ++j)
        for (int l = j + 1; l < 4; ++l)
            if (groups_differ(r.rank_sums[j], r.sizes[j], r.rank_sums[l], r.sizes[l], r.n, 4))
                differing.emplace_back(j, l);
    EXPECT_EQ(differing, (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST(KruskalWallisTest, PairwiseTableIsTheBonferroniNormalQuantile) {
    // R: qnorm(1 - 0.05 / (k * (k - 1))) for k = 3..12, to three decimals.
    const float reference[10] = {2.394f, 2.638f, 2.807f, 2.935f, 3.038f,
                                 3.124f, 3.197f, 3.261f, 3.317f, 3.368f};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(PAIRWISE_Z_TABLE[i], reference[i]);
}

// References: rank sums from R sum(rank(c(x, y))[seq_along(x)]); z from
// qnorm(wilcox.test(x, y, exact=FALSE, correct=TRUE)$p.value / 2,
// lower.tail=FALSE); the estimate and limits from wilcox.test(x, y,
// conf.int=TRUE, exact=TRUE, conf.level=0.90, 0.95, 0.99), except where
// the normal approximation's index differs from the exact one (6 x 6 at
// 99%): there sort(outer(x, y, "-"))[c(2, 35)], the differences at our index.
struct TwoSampleCase {
    std::vector<float> x;
    std::vector<float> y;
    float rank_sums[2];
    int a;
    double z;
    double estimate;
    double limits[3][2];
};

const TwoSampleCase TWO_SAMPLE_CASES[] = {
    {{1.83f, 0.50f, 1.62f, 2.48f, 1.68f},
     {0.878f, 0.647f, 0.598f, 2.05f, 1.06f},
     {32.0f, 23.0f},
     1,
     0.8355727486,
     0.77,
     {{-0.37, 1.232}, {-0.43, 1.602}, {-1.55, 1.882}}},
    {{7.1f, 8.3f, 6.4f, 9.0f, 7.7f, 8.8f},
     {5.2f, 6.0f, 7.3f, 4.9f, 5.5f, 6.6f},
     {54.0f, 24.0f},
     1,
     2.32185823,
     2.05,
     {{1.0, 3.1}, {0.5, 3.4}, {-0.2, 3.9}}},
};

TEST(MannWhitneyTest, AgainstReference) {
    for (const TwoSampleCase& c : TWO_SAMPLE_CASES) {
        const Ranked r = rank_groups({c.x, c.y});
        EXPECT_EQ(r.rank_sums[0], c.rank_sums[0]);
        EXPECT_EQ(r.rank_sums[1], c.rank_sums[1]);
        const MannWhitney mw = compute_mann_whitney(r.rank_sums, r.sizes, r.n, r.ties);
        EXPECT_EQ(mw.a, c.a);
        EXPECT_NEAR(mw.z, c.z, 1e-5);
        EXPECT_EQ(mw.df, r.n - 2);
    }
}

// E and its standard error stay in double up to z: stored as float32 the
// standard error printed this p as 0.1307.  References: z from R
// qnorm(wilcox.test(c(1, 2, 5, 9), c(3, 4, 6, 7, 8, 10:13), exact=FALSE,
// correct=TRUE)$p.value / 2, lower.tail=FALSE); p from this system's t tail
// with 11 degrees of freedom, evaluated in Python doubles.
TEST(MannWhitneyTest, PrintedProbabilityOfAnUntiedExample) {
    const Ranked r = rank_groups({{1, 2, 5, 9}, {3, 4, 6, 7, 8, 10, 11, 12, 13}});
    EXPECT_EQ(r.rank_sums[0], 17.0f);
    const MannWhitney mw = compute_mann_whitney(r.rank_sums, r.sizes, r.n, r.ties);
    EXPECT_EQ(mw.a, 0);
    EXPECT_NEAR(mw.z, 1.620185175, 1e-6);
    char printed[16];
    std::snprintf(printed, sizeof printed, "%06.4f", mw.p);
    EXPECT_STREQ(printed, "0.1308");
}

TEST(MannWhitneyTest, EqualRankSumsTakeGroupZero) {
    const Ranked r = rank_groups({{1, 4}, {2, 3}});
    EXPECT_EQ(compute_mann_whitney(r.rank_sums, r.sizes, r.n, r.ties).a, 0);
}

TEST(MannWhitneyTest, TwoValuesAndAllTiedStayFinite) {
    const Ranked two = rank_groups({{5}, {6}});
    const MannWhitney mw_two = compute_mann_whitney(two.rank_sums, two.sizes, two.n, two.ties);
    EXPECT_EQ(mw_two.z, 0.0f);
    EXPECT_EQ(mw_two.df, 0);
    EXPECT_EQ(mw_two.p, 1.0f);

    for (const Groups& groups : {Groups{{3}, {3}}, Groups{{2, 2, 2}, {2, 2}}}) {
        const Ranked r = rank_groups(groups);
        EXPECT_TRUE(r.ties.all_tied);
        const MannWhitney mw = compute_mann_whitney(r.rank_sums, r.sizes, r.n, r.ties);
        EXPECT_EQ(mw.z, 0.0f);
        EXPECT_EQ(mw.p, 1.0f);
    }
}

TEST(MedianDifferenceTest, EstimateAndLimitsAgainstReference) {
    for (const TwoSampleCase& c : TWO_SAMPLE_CASES) {
        const int n0 = static_cast<int>(c.x.size());
        const int n1 = static_cast<int>(c.y.size());
        std::vector<double> d(n0 * n1);
        const int m = fill_differences(c.x.data(), n0, c.y.data(), n1, d.data());
        ASSERT_EQ(m, n0 * n1);
        std::sort(d.begin(), d.end());
        EXPECT_NEAR((d[(m - 1) / 2] + d[m / 2]) / 2, c.estimate, 1e-5);
        for (int level = 0; level < 3; ++level) {
            const int k = difference_limit_index(m, n0 + n1, DIFFERENCE_LIMIT_Z[level]);
            ASSERT_GE(k, 0);
            EXPECT_NEAR(d[k], c.limits[level][0], 1e-5) << "level " << level;
            EXPECT_NEAR(d[m - 1 - k], c.limits[level][1], 1e-5) << "level " << level;
        }
    }
}

// Differences of values near +-3e38 leave float32's range: they are kept
// in double, so the median and its limits stay finite.
TEST(MedianDifferenceTest, DifferencesBeyondSinglePrecisionStayFinite) {
    const std::vector<float> x0 = {3e38f, 3.1e38f, 3.2e38f, 3.3e38f, 3.4e38f};
    const std::vector<float> x1 = {-3e38f, -3.1e38f, -3.2e38f, -3.3e38f, -3.4e38f};
    std::vector<double> work(25);
    const MedianDifference d = compute_median_difference(x0, x1, work.data());
    EXPECT_NEAR(d.median, 6.4e38, 1e32);
    for (int level = 0; level < 3; ++level) {
        ASSERT_TRUE(d.has_limits[level]);
        EXPECT_TRUE(std::isfinite(d.lower[level]) && std::isfinite(d.upper[level]));
        EXPECT_LE(d.lower[level], d.upper[level]);
    }
}

TEST(MedianDifferenceTest, LimitIndexes) {
    // 5 x 5: (12 - 2.576 x 4.787) = -0.33 truncates to 0.
    EXPECT_EQ(difference_limit_index(25, 10, 2.576f), 0);
    // 6 x 6: the real half 17.5 gives R's exact 7 and 5 (the integer half
    // would give 6 and 4).
    EXPECT_EQ(difference_limit_index(36, 12, 1.645f), 7);
    EXPECT_EQ(difference_limit_index(36, 12, 1.96f), 5);
    // A level too wide for so few differences has no limits.
    EXPECT_LT(difference_limit_index(2, 3, 2.576f), 0);
}

TEST(MedianDifferenceTest, OfferedOnlyWithinItsGates) {
    EXPECT_TRUE(median_difference_offered(5, 5, 0.09f));
    EXPECT_FALSE(median_difference_offered(5, 5, 0.1f));
    EXPECT_FALSE(median_difference_offered(4, 50, 0.01f));
    EXPECT_FALSE(median_difference_offered(50, 4, 0.01f));
    EXPECT_TRUE(median_difference_offered(100, 159, 0.01f));
    EXPECT_FALSE(median_difference_offered(100, 160, 0.01f));
}

// The whole computation on plain values, against the same references.
TEST(NSampleTest, KruskalWallisRecordHoldsEveryPrintedFigure) {
    const NSampleResult r = compute_n_sample_test({{1, 2, 2, 3, 5}, {2, 4, 4, 6, 7, 7}, {5, 8, 9, 9, 10}});
    EXPECT_EQ(r.n, 16);
    ASSERT_EQ(r.groups.size(), 3u);
    const NSampleGroup expected[3] = {{5, 2, 20.5f}, {6, 5, 49.0f}, {5, 9, 66.5f}};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(r.groups[g].size, expected[g].size);
        EXPECT_EQ(r.groups[g].median, expected[g].median);
        EXPECT_EQ(r.groups[g].rank_sum, expected[g].rank_sum);
    }
    EXPECT_EQ(r.test, NSampleTest::KruskalWallis);
    EXPECT_NEAR(r.kruskal_wallis.kwt, 9.494047619, 1e-5);  // R: kruskal.test
    EXPECT_NEAR(r.p, 0.00868, 2e-5);
    EXPECT_EQ(r.differing_pairs, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_TRUE(std::is_sorted(r.pooled.begin(), r.pooled.end()));
    EXPECT_EQ(r.pooled_group.size(), 16u);
}

TEST(NSampleTest, OneGroupRunsNoTestAndTwoRunMannWhitney) {
    const NSampleResult one = compute_n_sample_test({{3, 1, 4, 1, 5}});
    EXPECT_EQ(one.test, NSampleTest::None);
    EXPECT_EQ(one.p, 1.0f);
    EXPECT_EQ(one.groups[0].rank_sum, 15.0f);
    EXPECT_EQ(one.groups[0].median, 3.0f);

    const TwoSampleCase& c = TWO_SAMPLE_CASES[1];
    const NSampleResult two = compute_n_sample_test({c.x, c.y});
    EXPECT_EQ(two.test, NSampleTest::MannWhitney);
    EXPECT_NEAR(two.mann_whitney.z, c.z, 1e-5);
    EXPECT_TRUE(two.difference_offered);
    EXPECT_TRUE(two.differing_pairs.empty());
}

TEST(NSampleTest, MedianDifferenceRecord) {
    for (const TwoSampleCase& c : TWO_SAMPLE_CASES) {
        std::vector<double> work(c.x.size() * c.y.size());
        const MedianDifference d = compute_median_difference(c.x, c.y, work.data());
        EXPECT_NEAR(d.median, c.estimate, 1e-5);
        for (int level = 0; level < 3; ++level) {
            ASSERT_TRUE(d.has_limits[level]);
            EXPECT_NEAR(d.lower[level], c.limits[level][0], 1e-5);
            EXPECT_NEAR(d.upper[level], c.limits[level][1], 1e-5);
        }
    }
    // Two differences: K = 0.5 - z x 0.816 truncates to 0 at 90% only.
    std::vector<double> work(2);
    const MedianDifference few = compute_median_difference({1.0f, 2.0f}, {0.5f}, work.data());
    EXPECT_EQ(few.median, 1.0f);
    EXPECT_TRUE(few.has_limits[0]);
    EXPECT_FALSE(few.has_limits[1]);
    EXPECT_FALSE(few.has_limits[2]);
}

}  // namespace
