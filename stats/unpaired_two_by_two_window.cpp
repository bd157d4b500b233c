/*
 * Reads a 2x2 table from the keyboard, shows its margins and percentages, and after a yes replaces
 * the question with the test results. read_counts lets through only tables with two or more in
 * each sample and neither column empty, which is what the computation requires. The computation
 * returns flags with its numbers, and the printing follows them without judging the table again.
 * When a gate closes the form, the handler returns without reaching finish().
 */
#include "stats/unpaired_two_by_two_window.h"

#include "platform/kit.h"
#include "shell/count_entry.h"
#include "shell/procedure_kit.h"
#include "stats/ln_factorial.h"
#include "stats/unpaired_two_by_two.h"

namespace {

const char* const TITLE = " COMPARISION OF TWO PROPORTIONS ";
// Shared by the question and the results: the question is erased before the results are printed
// from here on.
constexpr int CONFIRM_ROW = 6;

// One row of counts and its sample's size and share; false when the sample
// is too small (fewer than 2).
bool read_sample(int16_t row, const char* label, int32_t& yes, int32_t& no) {
    read_count_pair(row, 13, yes, no);
    const int64_t size = static_cast<int64_t>(yes) + no;
    if (size < 2) return false;
    move_window_cursor(row, 36);
    // label[1] is the digit of "n1" or "n2" and numbers the p as well, so a label needs at least
    // two characters.
    write_formatted("%s= %-8ld   p%c=%6.1f%%", label, static_cast<long>(size), label[1],
                    100.0 * stored_proportion(yes, size));
    return true;
}

// The entry pass until the counts are confirmed; false when a gate closes
// the form.
bool read_counts(TwoByTwoCounts& t) {
    for (;;) {
        // The || stops at the first sample that is too small, so row 3 is not read when row 2
        // fails.
        if (!read_sample(2, "n1", t.a, t.b) || !read_sample(3, "n2", t.c, t.d)) return false;
        const int64_t m1 = static_cast<int64_t>(t.a) + t.c, m2 = static_cast<int64_t>(t.b) + t.d;
        // Counts 5, 0 and 7, 0 leave the 'No' column empty, and the chi-square would divide by
        // that zero margin.
        if (m1 == 0 || m2 == 0) return false;
        move_window_cursor(4, 13);
        write_formatted("%-8ld    %-8ld   N=  %-8ld   p0=%6.1f%%", static_cast<long>(m1), static_cast<long>(m2),
                        static_cast<long>(m1 + m2), 100.0 * stored_proportion(m1, m1 + m2));
        move_window_cursor(CONFIRM_ROW, 0);
        write_text(" Correct [Yes,No]? ");
        // Any other answer goes round again and reads both rows anew.
        if (get_yes_no(1) == 'Y') return true;
    }
}

void print_limits(const Limits& l95, const Limits& l99) {
    write_formatted("  (%3.2g to %3.2g) [95%%]  (%3.2g to %3.2g) [99%%]", l95.lower, l95.upper, l99.lower, l99.upper);
}

void print_effects(const UnpairedTwoByTwo& r) {
    // At one decimal -0.04 would print as -0.0; the second argument of without_negative_zero
    // matches the decimals in the format. SED stays a proportion although the rest of the line is
    // in percent.
    write_formatted("\n\n Difference= %.1f%%  (%.0f%% to %.0f%%)[95%%]  (%.0f%% to %.0f%%)[99%%]  SED= %.4f",
                    without_negative_zero(r.difference, 1), without_negative_zero(r.difference_95.lower, 0),
                    without_negative_zero(r.difference_95.upper, 0), without_negative_zero(r.difference_99.lower, 0),
                    without_negative_zero(r.difference_99.upper, 0), r.difference_se);
    write_formatted("\n\n Relative risk= %.3g", r.relative_risk);
    print_limits(r.relative_risk_95, r.relative_risk_99);
    write_formatted("\n\n Odds ratio   = %.3g", r.odds_ratio);
    print_limits(r.odds_ratio_95, r.odds_ratio_99);
}

void print_result(const UnpairedTwoByTwo& r) {
    // Each line brings its own leading newlines, so a skipped one leaves no gap.
    if (r.has_likelihood_ratio)
        write_formatted("\n Likelihood ratio: .........................  p(H)/p(Ho) = %.3g", r.likelihood_ratio);
    if (r.has_fisher)
        write_formatted("\n\n Fisher's exact test  (two-sided): ................... p < %.5g",
                        p_upper_bound_significant(r.fisher_p, 5));
    if (r.has_chi_square_line)
        write_formatted("\n\n Chi-squared: ............. = %6.2f      (df=1)       p < %07.5f", r.chi_square,
                        p_upper_bound(r.chi_square_p, 5));
    if (r.has_effects) print_effects(r);
}

}  // namespace

void run_unpaired_two_by_two() {
    ResultWindow window(TITLE, WindowStyle::DirectInput);
    if (!window) return;
    write_text("\n              'Yes'        'No'\n  Sample 1\n  Sample 2");
    TwoByTwoCounts counts{};
    if (!read_counts(counts)) return;
    move_window_cursor(CONFIRM_ROW, 0);
    clear_window_line_end();
    // The table of ln(k!) is not built here, so it has to be filled before this handler runs.
    print_result(compute_unpaired_two_by_two(counts, ln_factorial, LN_FACTORIAL_MAX));
    window.finish();
}
