/*
 * Compares the float range sort with std::sort and checks the two RankItem comparators, directly
 * and through std::qsort. Most float inputs pass through a helper that sorts its own copy, so the
 * caller's vector stays unsorted; the partial range is sorted in place.
 */
#include "stats/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

std::vector<float> sorted_by_range(std::vector<float> values) {
    // The last index is inclusive, hence the - 1: five values give the range 0 to 4.
    sort_float_range(values.data(), 0, static_cast<int>(values.size()) - 1);
    return values;
}

TEST(SortFloatRangeTest, EdgeCases) {
    const std::vector<std::vector<float>> inputs = {
        {4.5f},
        {2.0f, -1.0f},
        {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f},
        {1.0f, 2.0f, 3.0f, 4.0f, 5.0f},
        {5.0f, 4.0f, 3.0f, 2.0f, 1.0f},
        {2.0f, 1.0f, 2.0f, 1.0f, 2.0f, 1.0f},
    };
    for (const std::vector<float>& input : inputs) {
        std::vector<float> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted_by_range(input), expected);
    }
}

TEST(SortFloatRangeTest, SortsOnlyTheGivenRange) {
    std::vector<float> values = {9.0f, 3.0f, 2.0f, 1.0f, 0.0f};
    sort_float_range(values.data(), 1, 3);
    EXPECT_EQ(values, (std::vector<float>{9.0f, 1.0f, 2.0f, 3.0f, 0.0f}));
}

TEST(SortFloatRangeTest, LargeArraysWithManyTies) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> small(0, 20);
    std::vector<float> values(16000);
    // Halves of whole numbers are exact in float, and 16000 draws from 21 values leave about 760
    // copies of each.
    for (float& v : values) v = small(random) * 0.5f;
    std::vector<float> expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_by_range(values), expected);
}

TEST(RankItemComparatorTest, ByValueIgnoresKeys) {
    const RankItem low{9, 1.5f};
    const RankItem high{1, 2.5f};
    const RankItem equal{4, 1.5f};
    EXPECT_EQ(compare_items_by_value(&low, &high), -1);
    EXPECT_EQ(compare_items_by_value(&high, &low), 1);
    EXPECT_EQ(compare_items_by_value(&low, &equal), 0);
}

TEST(RankItemComparatorTest, ByKeyRestoresTheOrderBeforeRanking) {
    std::vector<RankItem> items = {{3, 0.1f}, {0, 9.0f}, {2, 9.0f}, {1, -4.0f}};
    std::qsort(items.data(), items.size(), sizeof(RankItem), compare_items_by_value);
    // Keys 0 and 2 tie at 9.0 and std::qsort leaves the order of equal items open, so only the
    // unique smallest, -4.0, is checked here.
    EXPECT_EQ(items.front().key, 1);
    std::qsort(items.data(), items.size(), sizeof(RankItem), compare_items_by_key);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(items[i].key, i);
}

}  // namespace
