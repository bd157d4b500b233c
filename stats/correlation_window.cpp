/*
 * Lets the user pick a sample and two numeric columns, correlates the rows complete in both,
 * prints the figures and then offers a scatter plot. The numbers are held twice: the item arrays
 * are overwritten with ranks by the computation, while the plain vectors keep the values for the
 * plot. Printing follows the window cursor from one step to the next, so the tie figures,
 * Spearman's lines and the regression must come in that order. The plot is handed out of the
 * window's scope and drawn once the window is gone.
 */
#include "stats/correlation_window.h"

#include <optional>
#include <span>
#include <vector>

#include "charts/chart_frame.h"
#include "charts/scatter_plot.h"
#include "platform/kit.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/correlation.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int16_t LIST_ROW = 6;
constexpr int16_t SAMPLE_LIST_COLUMN = 11;
constexpr int16_t COLUMN_LIST_COLUMN = 25;
// The tie figures stand over the ends of the two column names.
constexpr int16_t X_ROW = 3;
constexpr int16_t Y_ROW = 4;
constexpr int16_t TIE_COLUMN = 10;
// The three decimal counts match the digits after the point in the formats they are used with:
// %+6.3f, %+5.2f and %8.3f. Change a format and its count together.
constexpr int SIGNED_DECIMALS = 3;
constexpr int LIMIT_DECIMALS = 2;
constexpr int P_DECIMALS = 3;
constexpr double BELL_P = 0.05;

// -1 means not chosen yet; choose_columns relies on x starting that way.
struct Choice {
    int16_t sample = -1;
    int16_t x = -1;
    int16_t y = -1;
};

// X, then a different Y; false at Esc, which erases the prompt.
bool choose_columns(Choice& choice) {
    // One loop serves both picks. During the first, choice.x is still -1 and a valid column never
    // equals it, so the prompt comes once; during the second, picking X again (say 3 after 3)
    // repeats the prompt.
    for (int16_t* target : {&choice.x, &choice.y}) {
        int16_t column = -1;
        do {
            write_text("\r Numeric colum->");
            column = pick_numeric_column(LIST_ROW, COLUMN_LIST_COLUMN);
            if (column < 0) {
                write_text("\r                ");
                return false;
            }
        } while (column == choice.x);
        *target = column;
        // The trailing blanks wipe what a short name leaves of the prompt. The newline puts Y's
        // name on the row below X's, where print_ties expects it.
        write_formatted("\r %s               \n", column_names[column]);
    }
    return true;
}

struct Pairs {
    std::vector<float> x;
    std::vector<float> y;
};

// The member rows where both cells hold numbers, at most capacity of them.
Pairs read_pairs(const Choice& choice, std::size_t capacity) {
    update_extent();
    Pairs pairs;
    for (int row : complete_member_rows(choice.sample, {choice.x, choice.y})) {
        // The item arrays have room for capacity entries and fill_items does not check, so this
        // stop is what keeps its writes inside them.
        if (pairs.x.size() == capacity) break;
        pairs.x.push_back(cell_number(row, choice.x));
        pairs.y.push_back(cell_number(row, choice.y));
    }
    return pairs;
}

// The ranking uses each key as an index, so the keys must be exactly 0 to n - 1 in order; int16_t
// holds them up to 32767.
void fill_items(const std::vector<float>& values, RankItem* items) {
    for (std::size_t i = 0; i < values.size(); ++i) items[i] = {static_cast<int16_t>(i), values[i]};
}

void print_ties(const Correlation& c) {
    // The cursor is moved back up to the name rows here and ends on Y's row, from which
    // print_spearman's leading newlines count.
    move_window_cursor(X_ROW, TIE_COLUMN);
    write_formatted("%3d ties  T(%c)=%11g", c.x_ties.runs, 'x', c.x_ties.sum);
    move_window_cursor(Y_ROW, TIE_COLUMN);
    write_formatted("%3d ties  T(%c)=%11g", c.y_ties.runs, 'y', c.y_ties.sum);
}

void print_spearman(const Correlation& c, const Choice& choice) {
    write_formatted("\n\n Spearman's rank correlation:  N=%3d   sum(D\xFD)=%-11g", c.n, c.sum_d2);
    if (c.constant()) {
        // When both columns are constant, X is the one named.
        write_formatted("\n No correlation: %s holds the same value in every row",
                        column_names[c.x_constant ? choice.x : choice.y]);
        return;
    }
    write_formatted("   rs= %+6.3f", without_negative_zero(c.rs, SIGNED_DECIMALS));
    write_formatted("\n Spearman's rank correlation:  corrected for ties ---------> rs= %+6.3f",
                    without_negative_zero(c.rs_corrected, SIGNED_DECIMALS));
    // Below 11 pairs or for a perfect rank relation there is no t to print, and no bell either.
    if (!c.spearman_test) return;
    write_formatted("\n\n Spearman  rs:       t=%9.3g   df=%3d    p <%8.3f", c.spearman_t, c.df(),
                    p_upper_bound(c.spearman_p, P_DECIMALS));
    beep_if_below(c.spearman_p, BELL_P);
}

// Called only when c.limits is set; otherwise the limits still hold their initial zeros.
void print_limits(const Correlation& c) {
    write_formatted("\n\n Confidence limits of r:  95%%lim.(%+5.2f to %+5.2f)",
                    without_negative_zero(c.limits_95.lower, LIMIT_DECIMALS),
                    without_negative_zero(c.limits_95.upper, LIMIT_DECIMALS));
    write_formatted("  99%%lim.(%+5.2f to %+5.2f)", without_negative_zero(c.limits_99.lower, LIMIT_DECIMALS),
                    without_negative_zero(c.limits_99.upper, LIMIT_DECIMALS));
}

void print_regression(const Correlation& c, const Choice& choice) {
    // Unset for a constant column, a perfect linear relation or p of 0.5 and more, so those cases
    // print no Pearson figures at all. With exactly three pairs the line can appear without
    // limits.
    if (!c.regression) return;
    write_formatted("\n\n\n Linear Regression:  t=%9.3g   df=%3d    p <%8.3f     r = %+6.3f", c.t, c.df(),
                    p_upper_bound(c.p, P_DECIMALS), without_negative_zero(c.r, SIGNED_DECIMALS));
    // Names of at most 11 characters and %g figures of at most 12 fill at
    // most the window's 76 columns.
    write_formatted("\n\n Regression Line:    %s = %g + %g * %s", column_names[choice.y], c.a, c.b,
                    column_names[choice.x]);
    if (c.limits) print_limits(c);
}

ScatterPlot scatter_of(const Correlation& c, const Choice& choice, Pairs pairs) {
    ScatterPlot plot;
    plot.x = std::move(pairs.x);
    plot.y = std::move(pairs.y);
    plot.x_name = column_names[choice.x];
    plot.y_name = column_names[choice.y];
    plot.sample_name = sample_names[choice.sample];
    plot.x_min = c.x_min;
    plot.x_max = c.x_max;
    plot.y_min = c.y_min;
    plot.y_max = c.y_max;
    plot.rs = static_cast<float>(c.rs_corrected);
    // Stays at its initial 1 when Spearman's test was not made.
    plot.p = c.spearman_p;
    plot.line = c.regression;
    plot.a = static_cast<float>(c.a);
    plot.b = static_cast<float>(c.b);
    plot.r = static_cast<float>(c.r);
    return plot;
}

// Everything between the open window and the pause; the plot when one
// follows.
std::optional<ScatterPlot> correlate_in_window() {
    write_text("\n Sample: ");
    Choice choice;
    choice.sample = pick_sample(LIST_ROW, SAMPLE_LIST_COLUMN);
    if (choice.sample < 0) return std::nullopt;
    // Set before the columns are asked for, so the choice of sample remains even if the user then
    // presses Esc.
    current_sample = choice.sample;
    write_formatted("\r %s\n\n", sample_names[choice.sample]);
    if (sample_size[choice.sample] == 0) {
        report_sample_not_defined();
        return std::nullopt;
    }
    // One more than the sample's size, so the arrays are never asked for with zero items: a sample
    // of 20 gets 21.
    const std::size_t capacity = static_cast<std::size_t>(sample_size[choice.sample]) + 1;
    FarArray<RankItem> x_items(capacity);
    FarArray<RankItem> y_items(capacity);
    // The arrays are tested first, so the columns are asked for only when there is memory to work
    // in.
    if (!x_items || !y_items || !choose_columns(choice)) return std::nullopt;

    show_wait_box(1);
    Pairs pairs = read_pairs(choice, capacity);
    fill_items(pairs.x, x_items.data());
    fill_items(pairs.y, y_items.data());
    const std::size_t n = pairs.x.size();
    // Only the first n items are passed, as incomplete rows can leave the arrays partly unfilled.
    // Afterwards they hold ranks, not values.
    const Correlation c = compute_correlation(std::span<RankItem>(x_items.data(), n),
                                              std::span<RankItem>(y_items.data(), n));
    show_wait_box(0);
    if (c.n < 2) return std::nullopt;

    print_ties(c);
    print_spearman(c, choice);
    print_regression(c, choice);
    if (c.constant()) return std::nullopt;
    // The pairs are moved into the plot, so they must not be read after this.
    ScatterPlot plot = scatter_of(c, choice, std::move(pairs));
    if (!scatter_plot_drawable(plot)) return std::nullopt;
    return plot;
}

}  // namespace

void run_correlation() {
    std::optional<ScatterPlot> plot;
    {
        ResultWindow window(" Correlation ", WindowStyle::Worksheet);
        if (!window) return;
        plot = correlate_in_window();
        window.finish();
    }
    // Runs after the block above has destroyed the window; the plot owns its points and outlives
    // it.
    if (plot) show_chart([&] { draw_scatter(*plot); });
}
