#include "stats/cross_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "stats/probability.h"

namespace {

// Expected counts below this end the test; more than one in
// SMALL_EXPECTED_SHARE below SMALL_EXPECTED as well.
constexpr float TOO_SMALL_EXPECTED = 1.0f;
constexpr float SMALL_EXPECTED = 5.0f;
constexpr int SMALL_EXPECTED_SHARE = 5;
constexpr double YATES_CORRECTION = 0.5;

// The texts that are present, sorted in unsigned byte order (the order of
// std::char_traits<char>), equal texts next to each other.
std::vector<std::string_view> sorted_texts(std::span<const RowText> texts) {
    std::vector<std::string_view> present;
    present.reserve(texts.size());
    for (RowText text : texts)
        if (text != nullptr) present.emplace_back(text);
    std::sort(present.begin(), present.end());
    return present;
}

std::vector<std::string_view> distinct_labels(std::span<const RowText> texts) {
    std::vector<std::string_view> labels = sorted_texts(texts);
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    return labels;
}

std::size_t class_of(const std::vector<std::string_view>& labels, std::string_view text) {
    return static_cast<std::size_t>(std::lower_bound(labels.begin(), labels.end(), text) - labels.begin());
}

struct Margins {
    std::vector<int> rows;
    std::vector<int> columns;
    int n = 0;
};

Margins margins_of(std::span<const int> counts, int nr, int nc) {
    Margins m;
    m.rows.assign(static_cast<std::size_t>(nr), 0);
    m.columns.assign(static_cast<std::size_t>(nc), 0);
    for (int k = 0; k < nr; ++k)
        for (int j = 0; j < nc; ++j) {
            const int count = counts[static_cast<std::size_t>(k * nc + j)];
            m.rows[k] += count;
            m.columns[j] += count;
            m.n += count;
        }
    return m;
}

std::optional<float> share(int part, int total) {
    if (total == 0) return std::nullopt;
    return static_cast<float>(static_cast<double>(part) / total);
}

// The counts shown when the column classes are too many: the first row's
// first CROSS_MAX_COLUMN_CLASSES.
int first_row_shown(const TwoWayTable& table) {
    int n = 0;
    if (table.row_labels.empty()) return n;
    for (int j = 0; j < CROSS_MAX_COLUMN_CLASSES; ++j) n += table.count(0, j);
    return n;
}

void add_totals_and_test(TwoWayTable& table) {
    const int nr = static_cast<int>(table.row_labels.size());
    const int nc = static_cast<int>(table.column_labels.size());
    Margins m = margins_of(table.counts, nr, nc);
    table.has_totals = true;
    if (nc == 2)
        for (int k = 0; k < nr; ++k) table.row_shares.push_back(share(table.count(k, 0), m.rows[k]));
    if (nr == 2)
        for (int j = 0; j < nc; ++j) table.column_shares.push_back(share(table.count(0, j), m.columns[j]));
    table.row_totals = std::move(m.rows);
    table.column_totals = std::move(m.columns);
    table.test = chi_square_independence(table.counts, nr, nc);
}

}  // namespace

OneWayTable count_one_way(std::span<const RowText> texts) {
    OneWayTable table;
    const std::vector<std::string_view> sorted = sorted_texts(texts);
    table.n = static_cast<int>(sorted.size());
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i;
        while (end < sorted.size() && sorted[end] == sorted[i]) ++end;
        table.labels.push_back(sorted[i]);
        table.counts.push_back(static_cast<int>(end - i));
        table.shares.push_back(static_cast<float>(static_cast<double>(end - i) / table.n));
        table.cumulative_shares.push_back(static_cast<float>(static_cast<double>(end) / table.n));
        i = end;
    }
    return table;
}

TwoWayTable count_two_way(std::span<const RowText> row_texts, std::span<const RowText> column_texts) {
    TwoWayTable table;
    table.row_labels = distinct_labels(row_texts);
    table.column_labels = distinct_labels(column_texts);
    const std::size_t nc = table.column_labels.size();
    table.counts.assign(table.row_labels.size() * nc, 0);
    const std::size_t rows = std::min(row_texts.size(), column_texts.size());
    for (std::size_t i = 0; i < rows; ++i) {
        if (row_texts[i] == nullptr || column_texts[i] == nullptr) continue;
        ++table.counts[class_of(table.row_labels, row_texts[i]) * nc + class_of(table.column_labels, column_texts[i])];
    }
    table.too_many_column_classes = static_cast<int>(nc) > CROSS_MAX_COLUMN_CLASSES;
    if (table.too_many_column_classes) {
        table.n = first_row_shown(table);
        return table;
    }
    for (int count : table.counts) table.n += count;
    if (static_cast<int>(table.row_labels.size()) <= CROSS_MAX_ROW_CLASSES) add_totals_and_test(table);
    return table;
}

std::optional<ChiSquareLine> chi_square_independence(std::span<const int> counts, int nr, int nc) {
    const Margins m = margins_of(counts, nr, nc);
    // Nothing counted (no classes on a side, or no row holds both texts):
    // no degrees of freedom and no expected counts to speak of.
    if (m.n == 0) return std::nullopt;
    const bool yates = nr == 2 && nc == 2;
    float x2 = 0.0f;
    int small = 0;
    for (int k = 0; k < nr; ++k)
        for (int j = 0; j < nc; ++j) {
            const float expected = static_cast<float>(static_cast<double>(m.rows[k]) * m.columns[j] / m.n);
            if (expected < TOO_SMALL_EXPECTED) return std::nullopt;
            if (expected < SMALL_EXPECTED) ++small;
            double deviation = std::fabs(counts[static_cast<std::size_t>(k * nc + j)] - static_cast<double>(expected));
            // The correction never overshoots: a deviation below 0.5 counts as none.
            if (yates) deviation = std::max(0.0, deviation - YATES_CORRECTION);
            x2 = static_cast<float>(x2 + deviation * deviation / expected);
        }
    if (small > nr * nc / SMALL_EXPECTED_SHARE) return std::nullopt;
    const int df = (nc - 1) * (nr - 1);
    return ChiSquareLine{x2, df, static_cast<float>(compute_chi_square_p(x2, df))};
}
