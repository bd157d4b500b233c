// The n-sample test as the user runs it: a numeric column, the groups one
// sample at a time, the computation, its window, then the group dot plot.
#include "stats/n_sample_window.h"

#include <cstdint>
#include <vector>

#include "charts/group_dot_plot.h"
#include "platform/kit.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/n_sample.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

const char* const TITLE = " N-SAMPLE TEST (Mann-Whitney, Kruskal-Wallis) ";
// Indexed by the same level as has_limits, lower and upper of MedianDifference, so the order must
// stay 90, 95, 99.
const char* const DIFFERENCE_LIMIT_FORMATS[3] = {
    "\n   90%% limit:    %-11g to         %-11g",
    "\n   95%% limit:    %-11g to         %-11g",
    "\n   99%% limit:    %-11g to         %-11g",
};

// The groups as chosen: their samples and values, by group position.
struct ChosenGroups {
    int16_t column = -1;
    // samples and values grow together, one element each per accepted group, so position g means
    // the same group in both.
    std::vector<int16_t> samples;
    std::vector<std::vector<float>> values;
};

// Group 0 is on window row 3. The prompt, the size, the median and the rank sum of a group all use
// this row at different columns.
int16_t window_row(int group) { return static_cast<int16_t>(group + 3); }

// The earlier group whose sample also holds row, or -1.
int earlier_group_holding(const ChosenGroups& chosen, int row) {
    for (std::size_t g = 0; g < chosen.samples.size(); ++g)
        if (sample_members[chosen.samples[g]][row]) return static_cast<int>(g);
    return -1;
}

// false (after the error line) when a row of sample already belongs to an
// earlier group.
bool check_no_shared_rows(const ChosenGroups& chosen, int16_t sample) {
    // The candidate is not yet in chosen, so the number of accepted groups is also its own
    // position and gives its window row.
    const int g = static_cast<int>(chosen.samples.size());
    // Only rows that complete_member_rows returns for the chosen column are compared, so the
    // column must be set before groups are asked for.
    const std::vector<int> rows = complete_member_rows(sample, {chosen.column});
    for (int row : rows) {
        const int earlier = earlier_group_holding(chosen, row);
        if (earlier < 0) continue;
        move_window_cursor(window_row(g), 11);
        // Rows are counted from 0 internally and shown from 1, hence row + 1.
        write_formatted("\n\n Error: (%s has values in common with %s in row %d)", sample_names[sample],
                        sample_names[chosen.samples[earlier]], row + 1);
        beep();
        return false;
    }
    return true;
}

// Asks for the groups one by one and shows each one's size and median.
// false when the test ends without a chart (a row shared by two groups).
bool choose_groups(ChosenGroups& chosen) {
    for (int g = 0; g < MAX_GROUPS; ++g) {
        move_window_cursor(window_row(g), 1);
        write_text("Sample->");
        const int16_t sample = pick_new_sample(7, 23, chosen.samples);
        // A negative pick ends the list; the groups accepted so far go on to the test.
        if (sample < 0) break;
        current_sample = sample;
        // Checked before anything is added to chosen, since earlier_group_holding would otherwise
        // find the sample itself.
        if (!check_no_shared_rows(chosen, sample)) return false;
        std::vector<float> values = sample_column_values(sample, chosen.column);
        move_window_cursor(window_row(g), 1);
        write_formatted("%s  n=%5d", sample_names[sample], static_cast<int>(values.size()));
        // Ends the list without storing the group. No empty group therefore reaches
        // median_of_values or compute_n_sample_test, which both need at least one value.
        if (values.empty()) {
            report_sample_not_defined();
            break;
        }
        show_wait_box(1);
        const float median = median_of_values(values);
        show_wait_box(0);
        move_window_cursor(window_row(g), 40);
        write_formatted("Median= %g", median + 0.0f);  // -0 shows as 0
        chosen.samples.push_back(sample);
        // Moved last, because the size and the median above still need the values; after the move
        // the local vector must not be read.
        chosen.values.push_back(std::move(values));
    }
    return true;
}

void print_rank_sums(const NSampleResult& result) {
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        move_window_cursor(window_row(static_cast<int>(g)), 20);
        write_formatted("RankSum=%9.1f", result.groups[g].rank_sum);
    }
    // The total that the group rank sums must add up to: 10 values give 10 * 11 / 2 = 55. It is
    // printed in double to avoid int overflow.
    write_formatted("\n           N=%5d  RANKSUM=%9.1f", result.n, result.n * (result.n + 1.0) / 2);
}

void print_kruskal_wallis(const NSampleResult& result, const ChosenGroups& chosen) {
    const KruskalWallis& kw = result.kruskal_wallis;
    // The second argument of p_upper_bound matches the decimals of the p format, 5 here and 4 for
    // Mann-Whitney; change both together.
    write_formatted("\n\n Kruskal-Wallis Test:  KW=%7.3f  KWt=%7.3f    df=%4d     p < %07.5f\n", kw.kw,
                    kw.kwt, kw.df, p_upper_bound(kw.p, 5));
    // Tests the p itself and not the printed bound, with the same 0.05 that decided whether
    // differing_pairs was filled.
    if (!(kw.p < 0.05)) return;
    beep();
    pause_for_key();
    // j and l are group positions and go through chosen.samples to reach the sample names.
    for (const auto& [j, l] : result.differing_pairs)
        write_formatted("\n (%s - %s) p < 0.05", sample_names[chosen.samples[j]], sample_names[chosen.samples[l]]);
}

void print_mann_whitney(const NSampleResult& result) {
    const MannWhitney& mw = result.mann_whitney;
    write_formatted("\n\n Mann-Whitney two-tailed test:   tt(1)=%6.2f     df=%4d     p < %06.4f", mw.z, mw.df,
                    p_upper_bound(mw.p, 4));
    beep_if_below(mw.p, 0.05);
}

void print_median_difference(const MedianDifference& difference, const ChosenGroups& chosen) {
    // Adding 0.0 turns a negative zero into plain 0, so the median never prints as -0.
    write_formatted("\n\n Median differance of '%s' of (%s - %s) = %g", column_names[chosen.column],
                    sample_names[chosen.samples[0]], sample_names[chosen.samples[1]], difference.median + 0.0);
    write_text("\n\n Confidence limits of median differences:\n");
    for (int level = 0; level < 3; ++level)
        if (difference.has_limits[level])
            write_formatted(DIFFERENCE_LIMIT_FORMATS[level], difference.lower[level] + 0.0,
                            difference.upper[level] + 0.0);
}

// Offered only within its gates, when the block of differences can be had
// and the user says Yes.
void offer_median_difference(const ChosenGroups& chosen) {
    const std::size_t m = chosen.values[0].size() * chosen.values[1].size();
    FarArray<double> work(m);
    // The memory is tested first, so the question is not asked when the block could not be had.
    if (!work || !confirm_yes_no("calculate median of difference")) return;
    show_wait_box(1);
    // Fills and sorts work in place; the result is a plain struct that no longer needs the block.
    const MedianDifference difference = compute_median_difference(chosen.values[0], chosen.values[1], work.data());
    show_wait_box(0);
    print_median_difference(difference, chosen);
}

void print_result(const NSampleResult& result, const ChosenGroups& chosen) {
    // Comes first because it moves the cursor back to the group rows. Its total line leaves the
    // cursor below them, where the test output continues.
    print_rank_sums(result);
    if (result.test == NSampleTest::KruskalWallis) print_kruskal_wallis(result, chosen);
    if (result.test != NSampleTest::MannWhitney) return;
    print_mann_whitney(result);
    if (result.difference_offered) offer_median_difference(chosen);
}

GroupDotPlotData chart_data(const NSampleResult& result, const ChosenGroups& chosen) {
    GroupDotPlotData data;
    data.title = column_names[chosen.column];
    data.values = result.pooled;
    // pooled_group holds group positions while the chart gets sample numbers: with samples {4, 7},
    // a value of group 1 gets slot 7. value_slots stays parallel to values.
    for (int16_t g : result.pooled_group) data.value_slots.push_back(chosen.samples[g]);
    for (std::size_t g = 0; g < result.groups.size(); ++g)
        data.groups.push_back({chosen.samples[g], result.groups[g].size, result.groups[g].median});
    data.p = result.p;
    return data;
}

}  // namespace

void run_n_sample_test() {
    update_extent();
    ResultWindow window(TITLE, WindowStyle::Worksheet);
    if (!window) return;
    write_text("\n Numeric colum:");
    ChosenGroups chosen;
    chosen.column = pick_numeric_column(6, 19);
    if (chosen.column < 0) return window.finish();
    move_window_cursor(1, 16);
    write_text(column_names[chosen.column]);
    // Stops on a shared row or when no group was accepted, so the computation below has at least
    // one group.
    if (!choose_groups(chosen) || chosen.samples.empty()) return window.finish();
    show_wait_box(1);
    const NSampleResult result = compute_n_sample_test(chosen.values);
    show_wait_box(0);
    print_result(result, chosen);
    // The result window is finished before the chart is shown. A single group gets a chart too,
    // with p = 1.
    window.finish();
    show_group_dots(chart_data(result, chosen));
}
