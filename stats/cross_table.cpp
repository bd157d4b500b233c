#include "stats/cross_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "stats/probability.h"

namespace {

// Expected counts below this end the test; more than one in
// SMALL_EXPECTED_SHARE below SMALL_EXPECTED as well.
constexpr float TOO_SMALL_EXPECTED = 1.0f;
constexpr float SMALL_EXPECTED = 5.0f;
constexpr int SMALL_EXPECTED_SHARE = 5;
constexpr double YATES_CORRECTION = 0.5;

// The distinct texts of a column, numbered in order of first appearance and
// found through a small open-addressing table: one pass over the rows, no
// sort of them.
class TextClasses {
public:
    explicit TextClasses(std::size_t texts) : slots_(table_size(texts), EMPTY) {}

    // The number of text's class, a new one when it is the first of its kind.
    int class_of(const char* text) {
        std::uint32_t hash = FNV_OFFSET;
        std::size_t length = 0;
        for (; text[length] != '\0'; ++length)
            hash = (hash ^ static_cast<unsigned char>(text[length])) * FNV_PRIME;
        const std::string_view view(text, length);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const int found = slots_[slot];
            if (found == EMPTY) {
                slots_[slot] = static_cast<int>(labels_.size());
                labels_.push_back(view);
                hashes_.push_back(hash);
                return slots_[slot];
            }
            if (hashes_[found] == hash && labels_[found] == view) return found;
        }
    }

    // Labels in unsigned byte order (the order of std::char_traits<char>),
    // and for each class number its place among them.
    std::vector<std::string_view> sorted_labels(std::vector<int>& place) const {
        std::vector<int> order(labels_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::sort(order.begin(), order.end(), [this](int a, int b) { return labels_[a] < labels_[b]; });
        std::vector<std::string_view> sorted;
        place.assign(labels_.size(), 0);
        for (std::size_t i = 0; i < order.size(); ++i) {
            sorted.push_back(labels_[order[i]]);
            place[order[i]] = static_cast<int>(i);
        }
        return sorted;
    }

private:
    static constexpr int EMPTY = -1;
    static constexpr std::uint32_t FNV_OFFSET = 2166136261u;
    static constexpr std::uint32_t FNV_PRIME = 16777619u;

    // A power of two at least twice the texts, so that probes stay short.
    static std::size_t table_size(std::size_t texts) {
        std::size_t size = 16;
        while (size < 2 * texts) size *= 2;
        return size;
    }

    std::vector<int> slots_;
    std::vector<std::string_view> labels_;
    std::vector<std::uint32_t> hashes_;
};

// The sorted class of each text (-1 where there is none), and the labels.
std::vector<int> classify_texts(std::span<const RowText> texts, std::vector<std::string_view>& labels) {
    TextClasses classes(texts.size());
    std::vector<int> found(texts.size(), -1);
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] != nullptr) found[i] = classes.class_of(texts[i]);
    std::vector<int> place;
    labels = classes.sorted_labels(place);
    for (int& c : found)
        if (c >= 0) c = place[c];
    return found;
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
    const std::vector<int> classes = classify_texts(texts, table.labels);
    table.counts.assign(table.labels.size(), 0);
    for (int c : classes)
        if (c >= 0) ++table.counts[c];
    int cumulative = 0;
    for (int count : table.counts) table.n += count;
    for (int count : table.counts) {
        cumulative += count;
        table.shares.push_back(static_cast<float>(static_cast<double>(count) / table.n));
        table.cumulative_shares.push_back(static_cast<float>(static_cast<double>(cumulative) / table.n));
    }
    return table;
}

TwoWayTable count_two_way(std::span<const RowText> row_texts, std::span<const RowText> column_texts) {
    TwoWayTable table;
    const std::vector<int> row_classes = classify_texts(row_texts, table.row_labels);
    const std::vector<int> column_classes = classify_texts(column_texts, table.column_labels);
    const std::size_t nc = table.column_labels.size();
    table.counts.assign(table.row_labels.size() * nc, 0);
    const std::size_t rows = std::min(row_classes.size(), column_classes.size());
    for (std::size_t i = 0; i < rows; ++i) {
        if (row_classes[i] < 0 || column_classes[i] < 0) continue;
        const auto k = static_cast<std::size_t>(row_classes[i]);
        const auto j = static_cast<std::size_t>(column_classes[i]);
        ++table.counts[k * nc + j];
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
            const int observed = counts[static_cast<std::size_t>(k * nc + j)];
            double deviation = std::fabs(observed - static_cast<double>(expected));
            // The correction never overshoots: a deviation below 0.5 counts as none.
            if (yates) deviation = std::max(0.0, deviation - YATES_CORRECTION);
            x2 = static_cast<float>(x2 + deviation * deviation / expected);
        }
    if (small > nr * nc / SMALL_EXPECTED_SHARE) return std::nullopt;
    const int df = (nc - 1) * (nr - 1);
    return ChiSquareLine{x2, df, static_cast<float>(compute_chi_square_p(x2, df))};
}
