#include "stats/cross_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Labels = std::vector<const char*>;

std::vector<std::string> as_strings(const std::vector<std::string_view>& labels) {
    return {labels.begin(), labels.end()};
}

// The member rows of a table of counts (row-major over the labels given):
// one row for each count, listed from the last cell back so that no order of
// the input can pass for the labels' order.
struct MemberRows {
    std::vector<RowText> rows;
    std::vector<RowText> columns;
};

MemberRows rows_of(const Labels& row_labels, const Labels& column_labels, const std::vector<int>& counts) {
    MemberRows m;
    for (std::size_t cell = counts.size(); cell-- > 0;)
        for (int i = 0; i < counts[cell]; ++i) {
            m.rows.push_back(row_labels[cell / column_labels.size()]);
            m.columns.push_back(column_labels[cell % column_labels.size()]);
        }
    return m;
}

TwoWayTable two_way(const MemberRows& m) { return count_two_way(m.rows, m.columns); }

// n distinct labels "L00", "L01", ... in byte order.
std::vector<std::string> numbered_labels(int n) {
    std::vector<std::string> labels;
    for (int i = 0; i < n; ++i) labels.push_back("L" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return labels;
}

Labels pointers(const std::vector<std::string>& texts) {
    Labels labels;
    for (const std::string& text : texts) labels.push_back(text.c_str());
    return labels;
}

// R (LC_COLLATE=C): x <- c("B","a","A","B","b","A","B"); table(x);
// prop.table(table(x)); cumsum(prop.table(table(x))).
TEST(CrossOneWayTest, CountsAndSharesAgainstR) {
    const std::vector<RowText> texts = {"B", "a", "A", nullptr, "B", "b", "A", "B"};
    const OneWayTable table = count_one_way(texts);
    EXPECT_EQ(as_strings(table.labels), (std::vector<std::string>{"A", "B", "a", "b"}));
    EXPECT_EQ(table.counts, (std::vector<int>{2, 3, 1, 1}));
    EXPECT_EQ(table.n, 7);
    const double shares[] = {0.2857142857, 0.4285714286, 0.1428571429, 0.1428571429};
    const double cumulative[] = {0.2857142857, 0.7142857143, 0.8571428571, 1.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(table.shares[i], shares[i], 1e-7);
        EXPECT_NEAR(table.cumulative_shares[i], cumulative[i], 1e-7);
    }
    EXPECT_EQ(table.cumulative_shares.back(), 1.0f);
}

// Unsigned byte order: upper case, then lower case, then the code-page
// letters above 0x7F; texts equal only byte for byte.
TEST(CrossOneWayTest, LabelsInUnsignedByteOrder) {
    const std::vector<RowText> texts = {"\x9B", "z", "Z", "AB", "A", "ab", "Ab", "z"};
    const OneWayTable table = count_one_way(texts);
    EXPECT_EQ(as_strings(table.labels), (std::vector<std::string>{"A", "AB", "Ab", "Z", "ab", "z", "\x9B"}));
    EXPECT_EQ(table.counts, (std::vector<int>{1, 1, 1, 1, 1, 2, 1}));
}

TEST(CrossOneWayTest, NoTextsGiveAnEmptyTable) {
    const std::vector<RowText> texts = {nullptr, nullptr};
    const OneWayTable table = count_one_way(texts);
    EXPECT_TRUE(table.labels.empty());
    EXPECT_EQ(table.n, 0);
}

TEST(CrossTwoWayTest, ClassesFromEachColumnCountsFromRowsWithBoth) {
    // Row 3 holds a row text only, row 4 a column text only: both bring their
    // class, neither is counted.
    const std::vector<RowText> rows = {"YES", "NO", "YES", "MAYBE", nullptr};
    const std::vector<RowText> columns = {"b", "B", "B", nullptr, "c"};
    const TwoWayTable table = count_two_way(rows, columns);
    EXPECT_EQ(as_strings(table.row_labels), (std::vector<std::string>{"MAYBE", "NO", "YES"}));
    EXPECT_EQ(as_strings(table.column_labels), (std::vector<std::string>{"B", "b", "c"}));
    EXPECT_EQ(table.counts, (std::vector<int>{0, 0, 0, 1, 0, 0, 1, 1, 0}));
    EXPECT_EQ(table.n, 3);
    EXPECT_TRUE(table.has_totals);
    EXPECT_EQ(table.row_totals, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(table.column_totals, (std::vector<int>{2, 1, 0}));
    EXPECT_FALSE(table.test);  // expected counts of 0
}

struct TestCase {
    const char* what;
    int nr;
    int nc;
    std::vector<int> counts;
    std::optional<ChiSquareLine> expected;  // x2 and df from R, p see below
};

// x2 and df: R chisq.test(matrix(counts, nr, byrow = TRUE), correct = TRUE),
// which corrects only a 2 x 2 table.  p: the chi-square tail of the
// probability functions, which agrees with R's p.value to the digits below.
TEST(CrossChiSquareTest, AgainstR) {
    const TestCase cases[] = {
        // One E of 3.33 below 5 is allowed in six cells.  R p 0.219808185.
        {"2 x 3", 2, 3, {9, 15, 16, 1, 10, 9}, ChiSquareLine{3.03f, 2, 0.219808185f}},
        // Yates; R p 0.0113094067 (uncorrected 8.12030075).
        {"2 x 2", 2, 2, {15, 5, 6, 14}, ChiSquareLine{6.4160401f, 1, 0.0113094067f}},
        // No correction beyond 2 x 2.  R p 0.0104615956.
        {"3 x 3", 3, 3, {12, 7, 3, 5, 9, 8, 4, 6, 14}, ChiSquareLine{13.1728034f, 4, 0.0104615956f}},
        // |O - E| = 0 is below the correction: X2 0 and p 1 (the uncorrected
        // sum of (|O - E| - 0.5)^2 / E would give 0.10).
        {"no overshoot", 2, 2, {10, 10, 10, 10}, ChiSquareLine{0.0f, 1, 1.0f}},
        // Margin products of 160000 and more, past 16 bits.  R p 1.24e-36.
        {"large margins", 2, 2, {300, 100, 100, 250}, ChiSquareLine{159.810866f, 1, 0.0f}},
        // One row class: nothing to test, as the table says (R would test
        // goodness of fit instead).
        {"one row class", 1, 3, {5, 6, 7}, ChiSquareLine{0.0f, 0, 1.0f}},
        // E 4.5 in two cells of four: R warns and gives 3.23232323.
        {"small expected", 2, 2, {8, 2, 3, 7}, std::nullopt},
        // E 0.52 (R gives 0.954545455).
        {"expected below 1", 3, 2, {1, 0, 5, 5, 5, 5}, std::nullopt},
        // Nothing counted: the old text printed df=-2 and E as 0/0.
        {"N = 0", 3, 0, {}, std::nullopt},
        {"N = 0 with classes", 2, 2, {0, 0, 0, 0}, std::nullopt},
    };
    for (const TestCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ChiSquareLine> test = chi_square_independence(c.counts, c.nr, c.nc);
        ASSERT_EQ(test.has_value(), c.expected.has_value());
        if (!test) continue;
        EXPECT_NEAR(test->x2, c.expected->x2, 2e-6 * c.expected->x2);
        EXPECT_EQ(test->df, c.expected->df);
        EXPECT_NEAR(test->p, c.expected->p, 1e-6);
    }
}

TEST(CrossTwoWayTest, SharesOfTheFirstClassLeaveOutEmptyTotals) {
    // Two classes each way: the first column's share of each row, the first
    // row's share of each column.
    const MemberRows two_columns = rows_of({"A", "B"}, {"X", "Y"}, {3, 1, 0, 4});
    TwoWayTable table = two_way(two_columns);
    ASSERT_EQ(table.row_shares.size(), 2u);
    EXPECT_FLOAT_EQ(*table.row_shares[0], 0.75f);
    EXPECT_FLOAT_EQ(*table.row_shares[1], 0.0f);
    ASSERT_EQ(table.column_shares.size(), 2u);
    EXPECT_FLOAT_EQ(*table.column_shares[0], 1.0f);
    EXPECT_FLOAT_EQ(*table.column_shares[1], 0.2f);

    // Row class "C" is seen only in a row without a column text.
    MemberRows with_empty_row = rows_of({"A", "B"}, {"X", "Y"}, {3, 1, 2, 4});
    with_empty_row.rows.push_back("C");
    with_empty_row.columns.push_back(nullptr);
    table = two_way(with_empty_row);
    ASSERT_EQ(table.row_shares.size(), 3u);
    EXPECT_FALSE(table.row_shares[2]);
    EXPECT_TRUE(table.column_shares.empty());  // three row classes

    // Column class "Z" is seen only in a row without a row text.
    MemberRows with_empty_column = rows_of({"A", "B"}, {"X", "Y"}, {3, 1, 2, 4});
    with_empty_column.rows.push_back(nullptr);
    with_empty_column.columns.push_back("Z");
    table = two_way(with_empty_column);
    ASSERT_EQ(table.column_shares.size(), 3u);
    EXPECT_FLOAT_EQ(*table.column_shares[0], 0.6f);
    EXPECT_FALSE(table.column_shares[2]);
    EXPECT_FALSE(table.test);
}

TEST(CrossTwoWayTest, NoCountsGiveTotalsOfZeroAndNoTest) {
    // Row classes but no column texts at all, and classes on both sides with
    // no row holding both.
    const std::vector<RowText> rows = {"A", "B", "C", nullptr};
    const std::vector<RowText> none = {nullptr, nullptr, nullptr, nullptr};
    const std::vector<RowText> apart = {nullptr, nullptr, nullptr, "X"};
    for (const std::vector<RowText>* columns : {&none, &apart}) {
        const TwoWayTable table = count_two_way(rows, *columns);
        EXPECT_EQ(table.n, 0);
        EXPECT_TRUE(table.has_totals);
        EXPECT_EQ(table.row_totals, (std::vector<int>{0, 0, 0}));
        EXPECT_FALSE(table.test);
    }
}

struct LimitCase {
    int nr;
    int nc;
    bool too_many_columns;
    bool has_totals;
    int n;  // the counts shown
};

// Every cell holds 5 (E = 5 everywhere, X2 0): only the class limits decide.
TEST(CrossTwoWayTest, ClassLimits) {
    const LimitCase cases[] = {
        {15, 10, false, true, 750},   // totals and the test
        {16, 10, false, false, 800},  // every count, nothing more
        {15, 11, true, false, 50},    // the first row's ten counts
        {16, 12, true, false, 50},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nr) + " x " + std::to_string(c.nc));
        const std::vector<std::string> row_names = numbered_labels(c.nr);
        const std::vector<std::string> column_names = numbered_labels(c.nc);
        const MemberRows m =
            rows_of(pointers(row_names), pointers(column_names), std::vector<int>(c.nr * c.nc, 5));
        const TwoWayTable table = two_way(m);
        EXPECT_EQ(table.too_many_column_classes, c.too_many_columns);
        EXPECT_EQ(table.has_totals, c.has_totals);
        EXPECT_EQ(table.n, c.n);
        EXPECT_EQ(table.test.has_value(), c.has_totals);
        if (table.test) {
            EXPECT_EQ(table.test->x2, 0.0f);
            EXPECT_EQ(table.test->df, 126);
        }
    }
}

// Twelve column classes and no row class: the limit holds before any count
// is stored (the old fixed table was written far past its end here).
TEST(CrossTwoWayTest, TooManyColumnClassesWithoutRowClasses) {
    const std::vector<std::string> names = numbered_labels(12);
    const Labels columns = pointers(names);
    const std::vector<RowText> rows(columns.size(), nullptr);
    const TwoWayTable table = count_two_way(rows, columns);
    EXPECT_TRUE(table.too_many_column_classes);
    EXPECT_EQ(table.column_labels.size(), 12u);
    EXPECT_EQ(table.n, 0);
    EXPECT_FALSE(table.has_totals);
    EXPECT_FALSE(table.test);
}

TEST(CrossTwoWayTest, TableFromTextsMatchesItsCounts) {
    const std::vector<int> counts = {9, 15, 16, 1, 10, 9};
    const TwoWayTable table = two_way(rows_of({"NO", "YES"}, {"A", "B", "C"}, counts));
    EXPECT_EQ(table.counts, counts);
    EXPECT_EQ(table.row_totals, (std::vector<int>{40, 20}));
    EXPECT_EQ(table.column_totals, (std::vector<int>{10, 25, 25}));
    EXPECT_EQ(table.n, 60);
    ASSERT_TRUE(table.test);
    EXPECT_NEAR(table.test->x2, 3.03f, 1e-5);  // R chisq.test, as above
}

}  // namespace
