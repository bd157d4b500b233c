/*
 * Asks for a sample and its columns, keeps the member rows that hold a number in each chosen
 * column, has them ranked and tested, and prints the outcome. A Choice leads to MatchedRows, whose
 * values feed compute_one_sample_test; the writers then turn the OneSampleTest into text. The
 * output leans on the cursor: names written while choosing stay on the screen and figures are
 * later placed beside them, so the writers must run in the order write_test gives. The matched
 * values are finally moved into the profiles, which are charted once the window's scope has ended.
 */
#include "stats/one_sample_window.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "charts/row_profiles.h"
#include "platform/kit.h"
#include "shell/look.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/one_sample.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

// The per-column lines stand on rows 3 + j while they fit above the pause
// mark's row; more columns are listed one below the other instead.
constexpr int FIRST_COLUMN_ROW = 3;
// Also the page length given to the PagedListing when there are more columns than this.
constexpr int COLUMN_ROWS = PAUSE_MARK_ROW - FIRST_COLUMN_ROW + 1;
constexpr int RANK_SUM_COLUMN = 12;
constexpr int MEDIAN_COLUMN = 34;
constexpr int LIMIT_FIELD_WIDTH = 11;

// In the order of WalshEstimate's limits: level 0.10 leaves 90%, 0.05 leaves 95%, 0.01 leaves 99%.
const char* const WALSH_LIMIT_LABELS[WILCOXON_LEVELS] = {"90", "95", "99"};

// Indexed by the value of SignedRankLevel, so the two must keep the same order.
const char* const SIGNED_RANK_TEXTS[] = {"p > 0.10", "p < 0.10", "p < 0.05", "p < 0.01"};

// What the user chose.
struct Choice {
    int16_t sample = -1;
    std::vector<int16_t> columns;
};

// The matched rows of the chosen columns, and the range of every number
// read on the way (a row's cells before its first non-number count too).
struct MatchedRows {
    // Cell j of matched row r is at r * k + j, the layout compute_one_sample_test reads.
    std::vector<float> values;  // row after row
    int n = 0;
    float vmin = 3.0e38f;
    float vmax = -3.0e38f;
};

bool holds_number(int row, int16_t column) {
    const Cell* cell = cell_slot(row, column);
    return cell != nullptr && cell->kind == CELL_NUMBER;
}

// Appends row's cells in the chosen columns; false (leaving the values of
// the rejected row out) at its first cell that holds no number.
bool read_row(MatchedRows& matched, int row, const std::vector<int16_t>& columns) {
    const std::size_t start = matched.values.size();
    for (int16_t column : columns) {
        if (!holds_number(row, column)) {
            // With 3 columns and start 6, a gap in the third cell cuts the length from 8 back to
            // 6. A leftover part would shift the later rows against k.
            matched.values.resize(start);
            return false;
        }
        const float value = cell_number(row, column);
        matched.vmin = std::fmin(matched.vmin, value);
        matched.vmax = std::fmax(matched.vmax, value);
        matched.values.push_back(value);
    }
    return true;
}

// With no columns chosen, read_row accepts each member row: n counts the members, k is 0 and no
// test follows.
MatchedRows read_matched_rows(const Choice& choice) {
    MatchedRows matched;
    for (int row = 0; row <= max_row_used; ++row)
        if (sample_members[choice.sample][row] && read_row(matched, row, choice.columns)) ++matched.n;
    return matched;
}

bool already_chosen(const std::vector<int16_t>& columns, int16_t column) {
    for (int16_t chosen : columns)
        if (chosen == column) return true;
    return false;
}

// Columns until Esc or MAX_COLS; each one accepted stands on its own line.
std::vector<int16_t> choose_columns() {
    std::vector<int16_t> columns;
    while (static_cast<int>(columns.size()) < MAX_COLS) {
        write_text("\r Numeric colum->");
        const int16_t column = pick_numeric_column(6, 25);
        if (column < 0) {
            write_text("\r                ");
            break;
        }
        // A repeat asks again without growing the list, so its size counts distinct columns.
        if (already_chosen(columns, column)) continue;
        write_formatted("\r %s               \n", column_names[column]);
        columns.push_back(column);
    }
    return columns;
}

// The sample, then its columns; nullopt for Esc or a sample not defined.
std::optional<Choice> choose_sample_and_columns() {
    write_text("\n Sample: ");
    Choice choice;
    choice.sample = pick_sample(6, 11);
    if (choice.sample < 0) return std::nullopt;
    // Set before the size check, so a sample that is not defined becomes the current one too.
    current_sample = choice.sample;
    if (sample_size[choice.sample] == 0) {
        report_sample_not_defined();
        return std::nullopt;
    }
    // The sample stands on row 1; two newlines lead to row 3, FIRST_COLUMN_ROW, where the first
    // column name must stand for its figures to land beside it.
    write_formatted("\r %s\n\n", sample_names[choice.sample]);
    choice.columns = choose_columns();
    return choice;
}

void write_column_figures(int row, float rank_sum, float median) {
    move_window_cursor(row, RANK_SUM_COLUMN);
    // One decimal is enough: a tied rank is a whole or half number, such as 1.5 for two equal
    // values sharing ranks 1 and 2.
    write_formatted("Ranksum=%7.1f", rank_sum);
    move_window_cursor(row, MEDIAN_COLUMN);
    write_formatted("Median= %g", median);
}

// Many columns: the window starts again with the sample line, and each
// column's name and figures follow on a line of their own, page by page.
void list_column_figures(const Choice& choice, const OneSampleTest& test) {
    PagedListing listing(COLUMN_ROWS);
    write_text("\n");
    for (int j = 0; j < test.k; ++j) {
        write_formatted("\n %s", column_names[choice.columns[j]]);
        int row = 0;
        int column = 0;
        // The row is read back from the cursor because in a paged listing it does not follow from
        // j.
        read_window_cursor(&row, &column);
        write_column_figures(row, test.rank_sums[j], test.medians[j]);
        listing.line_written();
    }
}

// Decides both whether write_matched_count clears the window and which layout write_columns uses.
// The two must agree, since the fixed layout needs the names that clearing would wipe out.
bool columns_listed(const OneSampleTest& test) { return test.k > COLUMN_ROWS; }

void write_matched_count(const Choice& choice, const OneSampleTest& test) {
    if (columns_listed(test)) {
        clear_window(WORKSHEET_WINDOW_ATTR);
        write_formatted("\n %s", sample_names[choice.sample]);
    }
    move_window_cursor(1, RANK_SUM_COLUMN);
    write_formatted("N= %d matched rows", test.n);
}

void write_columns(const Choice& choice, const OneSampleTest& test) {
    if (columns_listed(test)) {
        list_column_figures(choice, test);
        return;
    }
    for (int j = 0; j < test.k; ++j) write_column_figures(FIRST_COLUMN_ROW + j, test.rank_sums[j], test.medians[j]);
}

// Both lines show the same p, taken from the tie-corrected statistic: W is that statistic divided
// by n (k - 1), so it gives the same test.
void write_friedman(const Choice& choice, const FriedmanTest& friedman) {
    write_formatted("\n\n Friedman test:   X\xFDR=%7.3f   (X\xFDR)t=%7.3f   df=%3d      p < %07.5f\n", friedman.x2r,
                    friedman.x2rt, friedman.df, p_upper_bound(friedman.p, 5));
    write_formatted("\n Kendall coefficient of concordance: W= %5.3f                p < %07.5f\n\n", friedman.w,
                    p_upper_bound(friedman.p, 5));
    // When pairs were compared, the bell and the pause come even if the list of differing pairs is
    // empty.
    if (!friedman.pairs_compared) return;
    beep();
    pause_for_key();
    for (const auto& [j, l] : friedman.differing_pairs)
        write_formatted("\n (%s - %s) p < 0.05", column_names[choice.columns[j]], column_names[choice.columns[l]]);
}

// For two columns this writes over the within-row rank sums that write_columns left at the same
// place, so it has to run after it. The text ends before MEDIAN_COLUMN (12 + 8 + 8 = 28), so the
// medians stay.
void write_signed_rank(const SignedRankTest& test) {
    move_window_cursor(FIRST_COLUMN_ROW, RANK_SUM_COLUMN);
    write_formatted("Ranksum=%8.1f", test.r_plus);
    move_window_cursor(FIRST_COLUMN_ROW + 1, RANK_SUM_COLUMN);
    write_formatted("Ranksum=%8.1f", test.r_minus);
    write_formatted("\n\n (%d non-zero differences)", test.nonzero);
    write_text("\n\n Wilcoxon signed rank test:  ");
    if (test.normal_form)
        write_formatted("t=%6.2f     df=%3d       p < %06.4f", test.z, test.df, p_upper_bound(test.p, 4));
    else
        write_text(SIGNED_RANK_TEXTS[static_cast<int>(test.level)]);
    if (test.rings) beep();
}

void write_walsh_estimate(const Choice& choice, const WalshEstimate& estimate) {
    write_formatted("\n\n Median differance of (%s - %s) in %s = %g", column_names[choice.columns[0]],
                    column_names[choice.columns[1]], sample_names[choice.sample], estimate.median);
    write_text("\n\n Confidence limits of median differences:\n");
    for (int level = 0; level < WILCOXON_LEVELS; ++level) {
        // With 6 rows the table gives 2, 0 and -1: the 90% and 95% lines appear and the 99% line
        // is left out.
        if (!estimate.limits[level]) continue;
        write_formatted("\n    %s%% limit:    %-11s to         %-11s", WALSH_LIMIT_LABELS[level],
                        fit_g(estimate.limits[level]->first, LIMIT_FIELD_WIDTH).c_str(),
                        fit_g(estimate.limits[level]->second, LIMIT_FIELD_WIDTH).c_str());
    }
}

// Works on all matched rows, zero differences included, unlike the signed-rank sums.
void offer_walsh_estimate(const Choice& choice, const MatchedRows& matched, float p) {
    const std::vector<float> differences = paired_differences(matched.values.data(), matched.n);
    if (!walsh_median_offered(matched.n, p)) return;
    // At most 255 * 256 / 2 = 32640 values. The room is obtained before the question, so the user
    // is not asked about something that cannot be computed.
    FarArray<float> averages(static_cast<std::size_t>(walsh_average_count(matched.n)));
    if (!averages) return;
    if (confirm_yes_no("calculate median of difference") != 1) return;
    show_wait_box(1);
    const WalshEstimate estimate = compute_walsh_estimate(differences.data(), matched.n, averages.data());
    show_wait_box(0);
    write_walsh_estimate(choice, estimate);
}

void write_test(const Choice& choice, const MatchedRows& matched, const OneSampleTest& test) {
    write_matched_count(choice, test);
    // Below the minimum, rank_sums and medians are empty although k is not, so write_columns would
    // read past their end.
    if (test.n < ONE_SAMPLE_MIN_ROWS) return;
    write_columns(choice, test);
    if (test.friedman) write_friedman(choice, *test.friedman);
    if (test.signed_rank) {
        write_signed_rank(*test.signed_rank);
        offer_walsh_estimate(choice, matched, test.p);
    }
}

RowProfiles profiles_of(const Choice& choice, MatchedRows& matched, float p) {
    // Empties matched.values, so this must come after write_test, which still takes the
    // differences from them.
    RowProfiles profiles{sample_names[choice.sample], {}, std::move(matched.values), matched.n,
                         matched.vmin, matched.vmax, p};
    for (int16_t column : choice.columns) profiles.column_names.emplace_back(column_names[column]);
    return profiles;
}

// Everything between the open window and its pause; the profiles of the
// matched rows when a test was asked for.
std::optional<RowProfiles> run_test_in_window() {
    const std::optional<Choice> choice = choose_sample_and_columns();
    if (!choice) return std::nullopt;
    show_wait_box(1);
    MatchedRows matched = read_matched_rows(*choice);
    const int k = static_cast<int>(choice->columns.size());
    const OneSampleTest test = compute_one_sample_test(matched.values.data(), matched.n, k);
    show_wait_box(0);
    write_test(*choice, matched, test);
    // The profiles are returned even when no test ran; p is then 1.0.
    return profiles_of(*choice, matched, test.p);
}

}  // namespace

void run_one_sample_test() {
    update_extent();
    std::optional<RowProfiles> profiles;
    {
        // The inner block ends the window's life before the chart is shown; profiles is declared
        // outside it to outlast the window.
        ResultWindow window(" One-sample test ", WindowStyle::Worksheet);
        if (!window) return;
        profiles = run_test_in_window();
        window.finish();
    }
    if (profiles) show_row_profiles(*profiles);
}
