// The cross table of text columns: the distinct texts of one column within
// a sample, counted (one-way), or the texts of two columns counted against
// each other with a chi-square test of independence (two-way).  The handler
// is run_cross_table (stats/cross_table_window.h); these are its
// computations, from the texts of the member rows.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The two-way table counts at most this many column classes; with more it
// stops after the first row of counts.
constexpr int CROSS_MAX_COLUMN_CLASSES = 10;
// Totals, shares and the test are given for at most this many row classes.
constexpr int CROSS_MAX_ROW_CLASSES = 15;

// A text of a member row; null where the cell is empty or holds a number.
using RowText = const char*;

struct OneWayTable {
    std::vector<std::string_view> labels;  // the distinct texts in unsigned byte order
    std::vector<int> counts;
    std::vector<float> shares;             // count / N
    std::vector<float> cumulative_shares;  // running count / N
    int n = 0;
};

OneWayTable count_one_way(std::span<const RowText> texts);

struct ChiSquareLine {
    float x2;
    int df;
    float p;
};

struct TwoWayTable {
    std::vector<std::string_view> row_labels;
    std::vector<std::string_view> column_labels;
    // Row-major, one count per row class and column class: the member rows
    // that hold both texts.
    std::vector<int> counts;
    // More than CROSS_MAX_COLUMN_CLASSES column classes: only the first
    // row's first CROSS_MAX_COLUMN_CLASSES counts are shown.
    bool too_many_column_classes = false;
    // The total of the counts shown.
    int n = 0;
    // The rest only when the classes are within both limits.
    bool has_totals = false;
    std::vector<int> row_totals;
    std::vector<int> column_totals;
    // With two column classes, the first one's share of each row; with two
    // row classes, the first one's share of each column.  Empty for a total
    // of 0.
    std::vector<std::optional<float>> row_shares;
    std::vector<std::optional<float>> column_shares;
    std::optional<ChiSquareLine> test;

    int count(int row_class, int column_class) const {
        return counts[static_cast<std::size_t>(row_class) * column_labels.size() +
                      static_cast<std::size_t>(column_class)];
    }
};

// row_texts and column_texts are parallel: the two cells of each member row.
TwoWayTable count_two_way(std::span<const RowText> row_texts, std::span<const RowText> column_texts);

// The chi-square test of independence of a row-major nr x nc table of
// counts, with the Yates correction for 2 x 2.  None when nothing is
// counted, when an expected count is below 1, or when more than one in five
// expected counts are below 5.
std::optional<ChiSquareLine> chi_square_independence(std::span<const int> counts, int nr, int nc);
