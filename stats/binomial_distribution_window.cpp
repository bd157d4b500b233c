/*
 * Takes p, x and N from one input row, has the distribution computed and writes its figures at
 * fixed places in the same window. A p out of range is replaced by a default, whereas unacceptable
 * counts end the run before anything is computed. Prompts and results all go to the open window,
 * so nothing is read or written until it has opened.
 */
#include "stats/binomial_distribution_window.h"

#include "platform/kit.h"
#include "shell/count_entry.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/binomial_distribution.h"
#include "stats/ln_factorial.h"

namespace {

constexpr int16_t INPUT_ROW = 2;
constexpr int16_t P_COLUMN = 5;
constexpr int16_t P_WIDTH = 6;
constexpr int16_t X_COLUMN = 21;
constexpr int EXACT_ROW = 6;
constexpr int FIRST_TAIL_ROW = 9;
constexpr int LOWER_TAIL_COLUMN = 2;
constexpr int UPPER_TAIL_COLUMN = 30;
constexpr int POINT_COLUMN = 50;

// A p not strictly between 0 and 1 (also empty and Esc) is shown and taken
// as 0.5.
double read_probability() {
    char text[P_WIDTH + 1];
    read_text_field(text, INPUT_ROW, P_COLUMN, P_WIDTH);
    // Starting from 0 makes a text that leaves p unset fail the range test below and fall to the
    // default.
    double p = 0;
    parse_number(text, &p);
    if (p > 0 && p < 1) return p;
    move_window_cursor(INPUT_ROW, P_COLUMN);
    write_text("0.5    ");
    return 0.5;
}

// Keeps n within the ln(k!) table; x = 3 with N = 2 is turned away, and so is N = 1.
bool counts_accepted(int32_t x, int32_t n) { return x <= n && n >= 2 && n <= LN_FACTORIAL_MAX; }

void write_tail_lines(const TailLine* lines, int column, const char* format) {
    for (int level = 0; level < BINOMIAL_TAIL_LEVELS; ++level) {
        // A skipped level leaves its row blank, so each threshold keeps its own row: 0.025 stays
        // on row 10 even when 0.005 has no line.
        if (!lines[level].shown) continue;
        move_window_cursor(FIRST_TAIL_ROW + level, column);
        write_formatted(format, lines[level].cut, lines[level].tail);
    }
}

void write_point(int row, const char* format, int32_t x, double probability) {
    move_window_cursor(row, POINT_COLUMN);
    // The %4ld in the formats takes a long, which int32_t need not be.
    write_formatted(format, static_cast<long>(x), probability);
}

void write_distribution(const BinomialDistribution& result, int32_t x) {
    move_window_cursor(EXACT_ROW, 2);
    write_formatted("'Exact' two-tailed  binonial test:  p < %-7.5g",
                    p_upper_bound_significant(result.two_tailed_p, 5));
    if (result.tails_shown) {
        write_tail_lines(result.lower, LOWER_TAIL_COLUMN, "p{ x<=%3d }= %-6.4g");
        write_tail_lines(result.upper, UPPER_TAIL_COLUMN, "p{ x>=%3d }= %-6.4g");
    }
    write_point(1, "p{ x >%4ld }= %-6.4g", x, result.greater);
    write_point(2, "p{ x =%4ld }= %-6.4g", x, result.equal);
    write_point(3, "p{ x <%4ld }= %-6.4g", x, result.less);
}

}  // namespace

void run_binomial_distribution() {
    ResultWindow window(" BINOMIAL DISTRIBUTION ", WindowStyle::DirectInput);
    if (!window) return;
    write_text("\n\n  p=              x=          N=");
    const double p = read_probability();
    int32_t x = 0;
    int32_t n = 0;
    read_count_pair(INPUT_ROW, X_COLUMN, x, n);
    if (!counts_accepted(x, n)) return;
    show_wait_box(1);
    const BinomialDistribution result = compute_binomial_distribution(p, x, n, ln_factorial);
    show_wait_box(0);
    write_distribution(result, x);
    window.finish();
}
