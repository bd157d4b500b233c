/*
 * Runs the n-sample test as a dialogue: the user picks a numeric column and then samples as
 * groups, the window shows medians, rank sums and test results, and a dot plot follows. Values are
 * not copied into the groups; each GroupEntry names a row and a sample, and its number is read
 * from the worksheet through current_column. That global must therefore be set before any group is
 * collected and stay unchanged while entries are sorted and read. run_n_sample_test owns the entry
 * block, which every step shares through GroupSet and which must outlive the plot.
 */
#include "stats/n_sample_test.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "charts/group_dot_plot.h"
#include "platform/dos.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "stats/probability.h"
#include "stats/sort.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

const float PAIRWISE_Z_TABLE[10] = {2.394f, 2.638f, 2.807f, 2.935f, 3.038f,
                                    3.124f, 3.197f, 3.261f, 3.317f, 3.368f};

const float DIFFERENCE_LIMIT_Z[3] = {1.645f, 1.96f, 2.576f};

namespace {

// Dereferences the cell without a null test, which holds because collect_group only stores rows
// where holds_number found a numeric cell in current_column.
float entry_value(const GroupEntry& entry) { return cell_slot(entry.row, current_column)->value; }

double cube_minus_self(double n) { return n * n * n - n; }

}  // namespace

// The qsort callback has no context argument, so the column comes from the global current_column.
// Comparing instead of subtracting keeps differences below 1, such as 0.25, from turning into
// "equal" when cast to int.
int compare_group_entries(const void* a, const void* b) {
    const float x = entry_value(*static_cast<const GroupEntry*>(a));
    const float y = entry_value(*static_cast<const GroupEntry*>(b));
    if (x < y) return -1;
    if (x > y) return 1;
    return 0;
}

// With n = 6 the middle values sit at indexes 2 and 3; with n = 7 both indexes are 3.
float median_of_sorted(const float* sorted, int n) {
    return static_cast<float>((static_cast<double>(sorted[(n - 1) / 2]) + sorted[n / 2]) / 2);
}

// Here the owner values index rank_sums directly, so the array must be as long as the largest
// owner plus one, whatever numbering the caller uses.
TieSummary add_tied_ranks(const float* sorted, const int16_t* owner, int n, float* rank_sums) {
    TieSummary ties{0.0f, n > 1 && sorted[0] == sorted[n - 1]};
    int i = 0;
    while (i < n) {
        int t = 1;
        while (i + t < n && sorted[i + t] == sorted[i]) ++t;
        // i is 0-based and ranks start at 1: a run of t = 3 beginning at i = 4 covers ranks 5, 6,
        // 7 and gets 5 + 1 = 6.
        const double rank = (i + 1) + (t - 1) * 0.5;
        for (int j = i; j < i + t; ++j) rank_sums[owner[j]] = static_cast<float>(rank_sums[owner[j]] + rank);
        if (t > 1) ties.tie_sum = static_cast<float>(ties.tie_sum + cube_minus_self(t));
        i += t;
    }
    return ties;
}

KruskalWallis compute_kruskal_wallis(const float* rank_sums, const int16_t* sizes, int k, int n,
                                     TieSummary ties) {
    KruskalWallis result{0.0f, 0.0f, k - 1, 1.0f};
    // With every value tied each group's mean rank is (N + 1) / 2: the
    // statistic is 0 and its tie correction would divide by 0.
    if (ties.all_tied) return result;
    // Groups {1, 2}, {2, 3}, {4, 5} have rank sums 3.5, 6.5, 11, so s = 87.75 and kw = 4.071. The
    // tied pair makes tie_sum 6, the divisor 1 - 6 / 210 = 0.971, and kwt = 4.191.
    float s = 0.0f;
    for (int g = 0; g < k; ++g) {
        const double r = rank_sums[g];
        s = static_cast<float>(s + r * r / sizes[g]);
    }
    result.kw = static_cast<float>(12.0 * s / n / (n + 1) - 3.0 * (n + 1));
    result.kwt = static_cast<float>(result.kw / (1 - ties.tie_sum / cube_minus_self(n)));
    result.p = static_cast<float>(compute_chi_square_p(result.kwt, result.df));
    return result;
}

// Compares the distance between two mean ranks with a critical distance. For n = 30, k = 3 and two
// groups of 10 that distance is 2.394 * sqrt(77.5 * 0.2) = 9.43, so mean ranks 9 apart do not
// count as different.
bool groups_differ(float rank_sum_j, int size_j, float rank_sum_l, int size_l, int n, int k) {
    const float d = static_cast<float>(
        std::fabs(static_cast<double>(rank_sum_j) / size_j - static_cast<double>(rank_sum_l) / size_l));
    float v = static_cast<float>(static_cast<double>(n) * (n + 1) / 12);
    v = static_cast<float>((1.0 / size_j + 1.0 / size_l) * v);
    v = static_cast<float>(std::sqrt(v));
    v = static_cast<float>(PAIRWISE_Z_TABLE[k - 3] * static_cast<double>(v));
    return d > v;
}

MannWhitney compute_mann_whitney(const float* rank_sums, const int16_t* sizes, int n, TieSummary ties) {
    MannWhitney result{rank_sums[0] > rank_sums[1] ? 1 : 0, 0.0f, n - 2, 1.0f};
    // All values tied: no spread, so no standard error to divide by.
    if (ties.all_tied) return result;
    // Either group would give the same distance from its expectation, because the two rank sums
    // always total n (n + 1) / 2.
    const int a = result.a;
    const double size_a = sizes[a];
    const double size_b = sizes[1 - a];
    const double expected = size_a * (n + 1) / 2;
    const double variance = (cube_minus_self(n) / 12 - ties.tie_sum / 12.0) * size_a * size_b / n / (n - 1);
    const double se = std::sqrt(variance);
    // Two fully separated groups of 5 have rank sums 15 and 40: expected 27.5, se 4.787, z = (12.5
    // - 0.5) / 4.787 = 2.507 with 8 degrees of freedom.
    result.z = static_cast<float>((std::fabs(rank_sums[a] - expected) - 0.5) / se);
    result.p = static_cast<float>(compute_t_two_tailed_p(result.z, result.df));
    return result;
}

// Both sizes must be at least 5 and the product strictly below the limit: 126 by 126 (15876)
// passes, 126 by 127 (16002) does not.
bool median_difference_offered(int size_0, int size_1, float p) {
    return p < 0.1 && size_0 > 4 && size_1 > 4 && size_0 * size_1 < DIFFERENCE_PRODUCT_LIMIT;
}

// The caller's block must have room for n0 * n1 floats; nothing here checks it.
int fill_differences(const float* x0, int n0, const float* x1, int n1, float* differences) {
    int m = 0;
    for (int i = 0; i < n0; ++i)
        for (int j = 0; j < n1; ++j)
            differences[m++] = static_cast<float>(static_cast<double>(x0[i]) - x1[j]);
    return m;
}

// Groups of 5 and 6 give m = 30, n = 11 and w = 5.477. The 90%, 95% and 99% indexes are 5, 3 and
// 0, paired with upper indexes 24, 26 and 29.
int difference_limit_index(int m, int n, float z) {
    const float w = static_cast<float>(std::sqrt(static_cast<double>(m) * (n + 1) / 12));
    // (m - 1) / 2 in real arithmetic: for an even m this places the limits
    // where the exact Mann-Whitney distribution does far more often than the
    // integer half would.
    return static_cast<int>(std::trunc((m - 1) / 2.0 - static_cast<double>(z) * w));
}

// ---- the handler -------------------------------------------------------------

namespace {

constexpr int DIFFERENCE_LEVELS = 3;
// Kept in the same order as DIFFERENCE_LIMIT_Z, since one level index selects from both.
const char* const DIFFERENCE_LIMIT_FORMATS[DIFFERENCE_LEVELS] = {
    "\n   90%% limit:    %-11g to         %-11g",
    "\n   95%% limit:    %-11g to         %-11g",
    "\n   99%% limit:    %-11g to         %-11g",
};

bool holds_number(int row, int column) {
    const Cell* cell = cell_slot(row, column);
    return cell != nullptr && cell->kind == CELL_NUMBER;
}

// The groups as chosen, and what they hold.
struct GroupSet {
    // Grows group by group in the order chosen, then is sorted as a whole by rank_all. After that
    // a group's entries are no longer adjacent.
    GroupEntry* entries = nullptr;
    int n = 0;
    int k = 0;
    // samples and sizes are indexed by group position, in the order the user chose them.
    int16_t samples[MAX_GROUPS] = {};
    int16_t sizes[MAX_GROUPS] = {};
    // rank_sums and medians are indexed by sample number, not by group position; group_rank_sums
    // converts where a test needs positions.
    float rank_sums[SAMPLE_COUNT] = {};
    float medians[SAMPLE_COUNT] = {};
    float p = 1.0f;
};

// Looks only at the first count positions, the groups accepted so far; the rest of samples is
// still zero and would match sample 0.
bool already_chosen(const GroupSet& groups, int count, int16_t sample) {
    for (int g = 0; g < count; ++g)
        if (groups.samples[g] == sample) return true;
    return false;
}

// The earlier group whose sample also holds row, or -1.
int earlier_group_holding(const GroupSet& groups, int count, int row) {
    for (int g = 0; g < count; ++g)
        if (sample_members[groups.samples[g]][row]) return g;
    return -1;
}

// Appends group g's values; false (after the error line) when a row of it
// already belongs to an earlier group.
bool collect_group(GroupSet& groups, int g) {
    const int16_t sample = groups.samples[g];
    for (int row = 0; row <= max_row_used; ++row) {
        // Rows without a number in the column are skipped before the overlap check, so a row
        // shared by two samples is an error only when its cell holds a number.
        if (!sample_members[sample][row] || !holds_number(row, current_column)) continue;
        // Refusing shared rows does more than keep the groups independent: each row is then stored
        // at most once, which is what keeps n within the block of max_row_used + 1 entries.
        const int earlier = earlier_group_holding(groups, g, row);
        if (earlier >= 0) {
            move_window_cursor(static_cast<int16_t>(g + 3), 11);
            write_formatted("\n\n Error: (%s has values in common with %s in row %d)", sample_names[sample],
                            sample_names[groups.samples[earlier]], row + 1);
            beep();
            return false;
        }
        groups.entries[groups.n++] = GroupEntry{static_cast<int16_t>(row), sample};
        ++groups.sizes[g];
    }
    return true;
}

void sort_entries(GroupEntry* entries, int count) {
    show_wait_box(1);
    std::qsort(entries, static_cast<std::size_t>(count), sizeof(GroupEntry), compare_group_entries);
    show_wait_box(0);
}

std::vector<float> entry_values(const GroupEntry* entries, int count) {
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values[i] = entry_value(entries[i]);
    return values;
}

// Asks for the groups one by one and shows each one's size and median.
// false when the test ends without a chart (a row shared by two groups).
bool choose_groups(GroupSet& groups) {
    for (int g = 0; g < MAX_GROUPS; ++g) {
        move_window_cursor(static_cast<int16_t>(g + 3), 1);
        write_text("Sample->");
        const int16_t sample = pick_sample(7, 23);
        // Picking no sample, or one that is already a group, ends the list and keeps the groups
        // chosen so far.
        if (sample < 0 || already_chosen(groups, g, sample)) break;
        groups.samples[g] = sample;
        current_sample = sample;
        groups.sizes[g] = 0;
        if (!collect_group(groups, g)) return false;
        groups.rank_sums[sample] = 0.0f;
        const int size = groups.sizes[g];
        move_window_cursor(static_cast<int16_t>(g + 3), 1);
        write_formatted("%s  n=%5d", sample_names[sample], size);
        // An empty sample also ends the list. It added no entries and k has not been raised, so
        // the earlier groups stay valid.
        if (size == 0) {
            report_sample_not_defined();
            break;
        }
        // collect_group appends, so the new group is the tail of the block: with n = 8 after
        // adding 3 values, own starts at entry 5. Sorting just that tail leaves earlier groups
        // alone.
        GroupEntry* own = groups.entries + groups.n - size;
        sort_entries(own, size);
        const std::vector<float> values = entry_values(own, size);
        groups.medians[sample] = median_of_sorted(values.data(), size);
        move_window_cursor(static_cast<int16_t>(g + 3), 40);
        write_formatted("Median= %g", groups.medians[sample]);
        // Raised only once the group is complete, so positions below k have a size and a median.
        groups.k = g + 1;
    }
    return true;
}

TieSummary rank_all(GroupSet& groups) {
    // Until here entries are sorted only within each group; ranking needs one ascending order over
    // all of them.
    sort_entries(groups.entries, groups.n);
    const std::vector<float> values = entry_values(groups.entries, groups.n);
    std::vector<int16_t> owners(static_cast<std::size_t>(groups.n));
    // Owners are sample numbers, which is why the sums land in rank_sums by sample.
    for (int i = 0; i < groups.n; ++i) owners[i] = groups.entries[i].sample;
    const TieSummary ties = add_tied_ranks(values.data(), owners.data(), groups.n, groups.rank_sums);
    for (int g = 0; g < groups.k; ++g) {
        move_window_cursor(static_cast<int16_t>(g + 3), 20);
        write_formatted("RankSum=%9.1f", groups.rank_sums[groups.samples[g]]);
    }
    // A check total: the rank sums above must add up to it, for example 8 * 9 / 2 = 36 for 8
    // values. The 1.0 moves the product into double.
    write_formatted("\n           N=%5d  RANKSUM=%9.1f", groups.n, groups.n * (groups.n + 1.0) / 2);
    return ties;
}

// Rank sums by group position.
void group_rank_sums(const GroupSet& groups, float* by_position) {
    for (int g = 0; g < groups.k; ++g) by_position[g] = groups.rank_sums[groups.samples[g]];
}

void run_kruskal_wallis(GroupSet& groups, TieSummary ties) {
    float rank_sums[MAX_GROUPS];
    group_rank_sums(groups, rank_sums);
    const KruskalWallis kw = compute_kruskal_wallis(rank_sums, groups.sizes, groups.k, groups.n, ties);
    groups.p = kw.p;
    write_formatted("\n\n Kruskal-Wallis Test:  KW=%7.3f  KWt=%7.3f    df=%4d     p < %07.5f\n",
                    kw.kw, kw.kwt, kw.df, kw.p);
    // The pairs are compared only after a significant overall result; a NaN p returns here too.
    if (!(kw.p < 0.05)) return;
    beep();
    pause_for_key();
    for (int j = 0; j < groups.k; ++j) {
        for (int l = j + 1; l < groups.k; ++l) {
            if (!groups_differ(rank_sums[j], groups.sizes[j], rank_sums[l], groups.sizes[l], groups.n,
                               groups.k))
                continue;
            write_formatted("\n (%s - %s) p < 0.05", sample_names[groups.samples[j]],
                            sample_names[groups.samples[l]]);
        }
    }
}

// The numbers of sample's member rows in current_column, in row order.
std::vector<float> sample_values(int16_t sample) {
    std::vector<float> values;
    for (int row = 0; row <= max_row_used; ++row)
        if (sample_members[sample][row] && holds_number(row, current_column))
            values.push_back(cell_slot(row, current_column)->value);
    return values;
}

void show_median_difference(const GroupSet& groups, float* differences) {
    show_wait_box(1);
    const std::vector<float> x0 = sample_values(groups.samples[0]);
    const std::vector<float> x1 = sample_values(groups.samples[1]);
    const int m = fill_differences(x0.data(), static_cast<int>(x0.size()), x1.data(),
                                   static_cast<int>(x1.size()), differences);
    // The second bound is the last index, not a count. Both the median and the limits below need
    // the ascending order.
    sort_float_range(differences, 0, m - 1);
    show_wait_box(0);
    write_formatted("\n\n Median differance of '%s' of (%s - %s) = %g", column_names[current_column],
                    sample_names[groups.samples[0]], sample_names[groups.samples[1]],
                    median_of_sorted(differences, m));
    write_text("\n\n Confidence limits of median differences:\n");
    for (int level = 0; level < DIFFERENCE_LEVELS; ++level) {
        const int k = difference_limit_index(m, groups.n, DIFFERENCE_LIMIT_Z[level]);
        // A negative index means the groups are too small for that level, and its line is left
        // out.
        if (k >= 0) write_formatted(DIFFERENCE_LIMIT_FORMATS[level], differences[k], differences[m - 1 - k]);
    }
}

void run_mann_whitney(GroupSet& groups, TieSummary ties) {
    float rank_sums[2];
    group_rank_sums(groups, rank_sums);
    const MannWhitney mw = compute_mann_whitney(rank_sums, groups.sizes, groups.n, ties);
    groups.p = mw.p;
    write_formatted("\n\n Mann-Whitney two-tailed test:   tt(1)=%6.2f     df=%4d     p < %06.4f",
                    mw.z, mw.df, mw.p);
    if (mw.p < 0.05) beep();
    if (!median_difference_offered(groups.sizes[0], groups.sizes[1], mw.p)) return;
    // The offer's gate keeps m between 25 and 15999, so the block takes at most 63996 bytes with
    // 4-byte floats.
    const int m = groups.sizes[0] * groups.sizes[1];
    auto* differences = static_cast<float*>(alloc_far_memory(static_cast<std::size_t>(m) * sizeof(float)));
    // Allocated before the question is asked, so the user is not offered a calculation that has no
    // memory. The test result already printed stands, and the chart still follows.
    if (differences == nullptr) return;
    if (confirm_yes_no("calculate median of difference")) show_median_difference(groups, differences);
    free_far_memory(differences);
}

// Everything between the open window and the pause; true when the chart
// follows.
bool run_test_in_window(GroupSet& groups) {
    write_text("\n Numeric colum:");
    int16_t column = -1;
    // Asks again until classify_column gives a positive result; a negative pick cancels the test.
    do {
        column = pick_column(6, 19);
        if (column < 0) return false;
    } while (classify_column(column) <= 0);
    move_window_cursor(1, 16);
    write_text(column_names[column]);
    // Must precede choose_groups, whose cell reads and sorting go through current_column.
    current_column = column;
    // n is 0 when the first prompt was cancelled or the first sample had no numbers.
    if (!choose_groups(groups) || groups.n == 0) return false;
    const TieSummary ties = rank_all(groups);
    // With a single group neither test runs; p stays 1 and the chart is still drawn.
    if (groups.k >= 3) run_kruskal_wallis(groups, ties);
    if (groups.k == 2) run_mann_whitney(groups, ties);
    return true;
}

}  // namespace

void run_n_sample_test() {
    update_extent();
    GroupSet groups;
    // Read after update_extent, and one entry per row is enough because collect_group refuses a
    // row that belongs to two groups.
    const std::size_t capacity = static_cast<std::size_t>(max_row_used) + 1;
    groups.entries = static_cast<GroupEntry*>(alloc_zeroed(capacity, sizeof(GroupEntry)));
    if (groups.entries == nullptr) return;
    if (open_window(4, 1, 24, 78, BOX_SINGLE, 0x00, 0x70) == 0) {
        free_far_memory(groups.entries);
        return;
    }
    set_window_title(" N-SAMPLE TEST (Mann-Whitney, Kruskal-Wallis) ", 2, 0x71);
    const bool chart = run_test_in_window(groups);
    pause_for_key();
    close_window();
    // The plot reads the entries after the window has closed, so the block is freed only after it.
    if (chart)
        plot_group_dots(groups.entries, groups.n, groups.k, groups.samples, groups.sizes, groups.medians,
                        groups.p);
    free_far_memory(groups.entries);
}
