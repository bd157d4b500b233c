/*
 * Reads x and N, shows p for confirmation, then prints the normal limits where they apply and
 * offers exact ones. run_single_proportion passes the confirmed counts to
 * compute_single_proportion and hands its stored p on to offer_exact_limits. Counts or a level
 * that break the rules end the run without window.finish(); answering No to the exact limits still
 * reaches it.
 */
#include "stats/single_proportion_window.h"

#include "platform/kit.h"
#include "platform/text.h"
#include "shell/count_entry.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/exact_binomial_limits.h"
#include "stats/single_proportion.h"
#include "stats/ln_factorial.h"

namespace {

constexpr int16_t INPUT_ROW = 2;
constexpr int16_t X_COLUMN = 5;
constexpr int P_COLUMN = 29;
constexpr int QUESTION_ROW = 5;
constexpr int EXACT_ROW = 7;
constexpr int16_t LEVEL_COLUMN = 45;
constexpr int16_t LEVEL_WIDTH = 2;

// n >= 1 keeps compute_single_proportion from dividing by 0, so this check comes before p is
// shown.
bool counts_accepted(int32_t x, int32_t n) { return x <= n && n >= 1; }

// The counts, typed again until confirmed; false when they break the rule.
bool read_confirmed_counts(int32_t& x, int32_t& n) {
    for (;;) {
        read_count_pair(INPUT_ROW, X_COLUMN, x, n);
        if (!counts_accepted(x, n)) return false;
        move_window_cursor(INPUT_ROW, P_COLUMN);
        write_formatted(" p= %.2f%% ", 100.0 * compute_single_proportion(x, n).p);
        move_window_cursor(QUESTION_ROW, 0);
        write_text(" Correct [Yes,No]? ");
        if (get_yes_no('Y') == 'Y') break;
    }
    // write_normal_line reuses this row, and when the normal limits are not shown the question
    // must not stay behind.
    move_window_cursor(QUESTION_ROW, 0);
    clear_window_line_end();
    return true;
}

void write_normal_line(const SingleProportion& result) {
    move_window_cursor(QUESTION_ROW, 0);
    write_formatted("   p  = %.1f%%  (%.0f%% to %.0f%%)[95%%]  (%.0f%% to %.0f%%)[99%%]  SE= %.4f",
                    100.0 * result.p, 100 * result.lower_95, 100 * result.upper_95, 100 * result.lower_99,
                    100 * result.upper_99, static_cast<double>(result.se));
}

// The level asked over the question row; an empty field (also Esc) is 95%.
float read_exact_alpha() {
    // The carriage return puts this prompt over the question just answered, and the trailing
    // blanks cover the rest of it. The field at LEVEL_COLUMN falls in the gap before the percent
    // sign.
    write_text("\r  Enter confidence probability (51% to 99%):    %           ");
    char text[LEVEL_WIDTH + 1];
    read_text_field(text, EXACT_ROW, LEVEL_COLUMN, LEVEL_WIDTH);
    return text[0] == '\0' ? DEFAULT_EXACT_ALPHA : exact_alpha_for_level(text_to_long(text));
}

// false when the level is refused: the window then closes at once.
bool offer_exact_limits(int32_t x, int32_t n, float p) {
    move_window_cursor(EXACT_ROW, 0);
    write_text("  Calculate 'exact' confidence limits for 'p' [Yes,No]? ");
    if (get_yes_no('Y') != 'Y') return true;
    const float alpha = read_exact_alpha();
    // A level of 50 gives exactly 0.25 and is refused; 51 gives 0.245 and passes.
    if (alpha >= EXACT_ALPHA_BOUND) return false;
    show_wait_box(1);
    const BinomialLimits limits = compute_exact_binomial_limits(x, n, p, alpha, ln_factorial);
    show_wait_box(0);
    write_formatted("\r  p= ( %.2f%%  to  %.2f%% )     %.0f%% Exact Conf.Lim.  (1-2*a)=%.1f%%",
                    100.0 * limits.lower, 100.0 * limits.upper, 100 - 200.0 * alpha, 100.0 * alpha);
    return true;
}

}  // namespace

void run_single_proportion() {
    ResultWindow window(" SINGLE PROPORTION:  p= x/N ", WindowStyle::DirectInput);
    if (!window) return;
    write_text("\n\n  x=          N=");
    int32_t x = 0;
    int32_t n = 0;
    if (!read_confirmed_counts(x, n)) return;
    const SingleProportion result = compute_single_proportion(x, n);
    if (result.normal_shown) write_normal_line(result);
    // The exact limits work from the ln_factorial table, so a larger n skips the offer and goes
    // straight to finish().
    if (n <= LN_FACTORIAL_MAX && !offer_exact_limits(x, n, result.p)) return;
    window.finish();
}
