/*
 * Asks for the four counts of a paired table, shows the rates and kappa with them until the user
 * confirms, then prints the tests of the discordant pairs below. run_paired_two_by_two drives it:
 * read_counts fills the counts, compute_paired_tests works on them, and print_tests writes on from
 * the cursor, which the handler has put back on the row of the confirmation question. An empty
 * form, or a table without discordant pairs, ends the run before the tests, which need b + c > 0.
 */
#include "stats/paired_two_by_two_window.h"

#include "platform/kit.h"
#include "shell/count_entry.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/ln_factorial.h"
#include "stats/paired_two_by_two.h"

namespace {

const char* const TITLE = " COMPARISION OF TWO PROPORTIONS - PAIRED CASE  (\"cross-over\") ";
constexpr int CONFIRM_ROW = 12;

// The numerator is set right and the denominator left in 7 columns each, so under labels of equal
// length the slashes line up: 15 of 20 gives 15/20 and 75.0%. With a denominator of 0 there is no
// rate, and the line stays blank.
void print_rate(int row, int column, const char* label, const Rate& rate) {
    if (rate.denominator == 0) return;
    move_window_cursor(row, column);
    write_formatted("%s%7ld/%-7ld= %5.1f%%", label, static_cast<long>(rate.numerator),
                    static_cast<long>(rate.denominator),
                    100.0 * static_cast<double>(rate.numerator) / static_cast<double>(rate.denominator));
}

void print_rates(const PairedRates& r) {
    print_rate(1, 36, "False pos. A=", r.false_positive);
    print_rate(2, 36, "False neg. A=", r.false_negative);
    print_rate(4, 36, "Sensit. of A=", r.sensitivity);
    print_rate(5, 36, "Specif. of A=", r.specificity);
    print_rate(7, 2, "A pos.  ........ =", r.a_positive);
    print_rate(8, 2, "B pos.  ........ =", r.b_positive);
    print_rate(9, 2, "Accuracy observed=", r.observed);
    // Kappa divides by 1 minus the chance agreement, which is 0 when, say, all pairs fall in cell
    // a.
    if (!r.has_kappa) return;
    move_window_cursor(10, 2);
    write_formatted("Accuracy by chance ............. = %5.1f%%   Kappa= %5.1f%%   p < %06.4f", 100.0 * r.chance,
                    without_negative_zero(100.0 * r.kappa, 1), p_upper_bound(r.kappa_p, 4));
}

// The form until the counts are confirmed; false when it is left empty.
bool read_counts(TwoByTwoCounts& t) {
    for (;;) {
        clear_window(active_window_attr());
        write_text("\n             B pos.      B neg.\n    A pos.\n    A neg.");
        read_count_pair(2, 13, t.a, t.b);
        read_count_pair(3, 13, t.c, t.d);
        // The cast makes the whole sum 64-bit, so four large counts cannot wrap. The test has to
        // come before compute_paired_rates, which needs N > 0.
        if (static_cast<int64_t>(t.a) + t.b + t.c + t.d == 0) return false;
        print_rates(compute_paired_rates(t));
        move_window_cursor(CONFIRM_ROW, 0);
        write_text(" Correct [Yes,No]? ");
        if (get_yes_no(1) == 'Y') return true;
    }
}

void print_odds_ratio(const char* label, const PairedTests& r) {
    write_formatted(" %s= %.3g", label, r.odds_ratio);
    if (r.has_odds_ratio_limits)
        write_formatted("   (%3.2g to %3.2g) [95%%]   (%3.2g to %3.2g) [99%%]", r.odds_ratio_95.lower,
                        r.odds_ratio_95.upper, r.odds_ratio_99.lower, r.odds_ratio_99.upper);
}

// The difference is already in percent, so unlike the rates it is not multiplied by 100: b = 15, c
// = 5 and N = 100 print as 10.0%. The second argument of without_negative_zero equals the decimals
// in the matching format; change the two together.
void print_exact(const PairedTests& r) {
    write_formatted(" Difference= %.1f%%    (%.1f%% to %.1f%%) [95%%]    (%.1f%% to %.1f%%) [99%%]\n\n",
                    without_negative_zero(r.difference, 1), without_negative_zero(r.difference_95.lower, 1),
                    without_negative_zero(r.difference_95.upper, 1), without_negative_zero(r.difference_99.lower, 1),
                    without_negative_zero(r.difference_99.upper, 1));
    if (!r.has_odds_ratio) return;
    print_odds_ratio("Odds_ratio", r);
    write_text("\n\n");
}

void print_mcnemar(const PairedTests& r) {
    write_formatted(" McNemar's chi-squared = %7.2f    (df=1)  ............  p < %7.5f\n\n", r.chi_square,
                    p_upper_bound(r.chi_square_p, 5));
    write_formatted(" Difference= %.1f%%  (%.0f%% to %.0f%%)[95%%]  (%.0f%% to %.0f%%)[99%%]  SED= %.4f\n\n",
                    without_negative_zero(r.difference, 1), without_negative_zero(r.difference_95.lower, 0),
                    without_negative_zero(r.difference_95.upper, 0), without_negative_zero(r.difference_99.lower, 0),
                    without_negative_zero(r.difference_99.upper, 0), r.difference_se);
    if (r.has_odds_ratio) print_odds_ratio("Odds ratio", r);
}

void print_tests(const PairedTests& r) {
    if (r.has_sign_test)
        write_formatted(" 'Exact' binomial test  (two-sided): ...................  p < %.5g\n\n",
                        p_upper_bound_significant(r.sign_test_p, 5));
    if (r.branch == PairedBranch::Exact)
        print_exact(r);
    else
        print_mcnemar(r);
}

}  // namespace

void run_paired_two_by_two() {
    ResultWindow window(TITLE, WindowStyle::DirectInput);
    if (!window) return;
    TwoByTwoCounts counts{};
    if (!read_counts(counts)) return;
    move_window_cursor(CONFIRM_ROW, 0);
    clear_window_line_end();
    // No discordant pairs: nothing to test.
    if (static_cast<int64_t>(counts.b) + counts.c == 0) return;
    show_wait_box(1);
    const PairedTests tests = compute_paired_tests(counts, ln_factorial, LN_FACTORIAL_MAX);
    show_wait_box(0);
    print_tests(tests);
    window.finish();
}
