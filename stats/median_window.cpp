#include "stats/median_window.h"

#include <optional>
#include <string>
#include <vector>

#include "charts/percentile_curve.h"
#include "platform/kit.h"
#include "shell/look.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/median.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

// The window's interior is this many columns wide, from 0.
constexpr int INTERIOR_WIDTH = RESULT_RIGHT - RESULT_LEFT - 1;

// The listing: percentiles at column 11 of rows 6..18, the median's limits
// beside them from column 21, the 95% bracket from row 8 to row 16, its bar
// at column 35.
constexpr int LABEL_ROW = 5;
constexpr int FIRST_PERCENTILE_ROW = 6;
constexpr int PERCENTILE_COLUMN = 11;
constexpr int LIMIT_COLUMN = 21;
constexpr int BRACKET_TOP = 8;
constexpr int BRACKET_BOTTOM = 16;
constexpr int BRACKET_COLUMN = 30;
constexpr int BRACKET_BAR_COLUMN = 35;
constexpr int MEDIAN_SCREEN_ROW = FIRST_PERCENTILE_ROW + MEDIAN_ROW;

const char* const PERCENTILE_LABELS[PERCENTILE_ROWS] = {
    " Min. ---> ", "  0.5% ...", "  2.5% ...", "  5.0% ...", " 10.0% ...", " 25.0% ...", " Median -> ",
    " 75.0% ...",  " 90.0% ...", " 95.0% ...", " 97.5% ...", " 99.5%",     " Max. --->",
};

void write_at(int row, int column, const char* text) {
    move_window_cursor(row, column);
    write_text(text);
}

// label, then the figure in what is left of width.
void write_figure(int row, int column, const char* label, double value, int width) {
    const std::string text = label + fit_g(value, width - static_cast<int>(std::string(label).size()));
    write_at(row, column, text.c_str());
}

// The sample, the column and their values; empty when the screen ends
// without a result (Esc, a sample not defined, fewer than three values).
std::optional<MedianSummary> gather_summary() {
    write_at(1, 1, "Sample        =  ");
    const int16_t sample = pick_sample(7, 30);
    if (sample < 0) return std::nullopt;
    current_sample = sample;
    write_text(sample_names[sample]);
    if (sample_size[sample] == 0) {
        report_sample_not_defined();
        return std::nullopt;
    }
    write_text("\n Numeric colum =  ");
    const int16_t column = pick_numeric_column(8, 30);
    if (column < 0) return std::nullopt;
    current_column = column;
    write_text(column_names[column]);
    const std::vector<float> values = sample_column_values(sample, column);
    if (values.size() < MEDIAN_MIN_VALUES) return std::nullopt;
    show_wait_box(1);
    std::optional<MedianSummary> summary = summarize_median(values);
    show_wait_box(0);
    return summary;
}

// Mean, spread and N, each figure ending by the border.
void write_spread(const MedianSummary& s) {
    write_figure(1, 60, "Mean= ", s.mean, INTERIOR_WIDTH - 60);
    write_figure(2, 51, "Std_Deviation= ", s.standard_deviation, INTERIOR_WIDTH - 51);
    write_figure(3, 55, "Std_Error= ", s.standard_error, INTERIOR_WIDTH - 55);
    move_window_cursor(3, 0);
    write_formatted(" N= %d", s.n);
}

// Each percentile ends before the limits at column 21.
void write_percentiles(const MedianSummary& s) {
    write_at(LABEL_ROW, 0, "        Percentiles   Confidence limits of median");
    for (int i = 0; i < PERCENTILE_ROWS; ++i) {
        const int row = FIRST_PERCENTILE_ROW + i;
        write_at(row, 0, PERCENTILE_LABELS[i]);
        if (s.percentiles[i])
            write_figure(row, PERCENTILE_COLUMN, "", *s.percentiles[i], LIMIT_COLUMN - PERCENTILE_COLUMN);
    }
}

void write_bracket() {
    write_at(BRACKET_TOP, BRACKET_COLUMN, "\xC4\xC4\xC4\xC4\xC4\xBF");
    for (int row = BRACKET_TOP + 1; row < BRACKET_BOTTOM; ++row) write_at(row, BRACKET_BAR_COLUMN, "\xB3");
    write_at(BRACKET_BOTTOM, BRACKET_COLUMN, "\xC4\xC4\xC4\xC4\xC4\xD9");
    write_at(MEDIAN_SCREEN_ROW, BRACKET_BAR_COLUMN + 2, "95% Confidence interval of the Median");
}

// A limit beside the bracket ends before its bar; the 99% limits, outside
// it, may run to the border.
void write_limit_figure(int row, double value) {
    const bool inside = row >= BRACKET_TOP && row <= BRACKET_BOTTOM;
    const int end = inside ? BRACKET_BAR_COLUMN : INTERIOR_WIDTH;
    write_figure(row, LIMIT_COLUMN, "...  ", value, end - LIMIT_COLUMN);
}

// 99, 95, 90, 80 percent from the outside in: beside the 0.5 and 99.5%
// rows, the 2.5 and 97.5% rows (the bracket's ends), and so on.
void write_limits(const MedianSummary& s) {
    const int first = FIRST_PERCENTILE_ROW + 1;
    const int last = FIRST_PERCENTILE_ROW + PERCENTILE_ROWS - 2;
    for (int level = 0; level < MEDIAN_LIMIT_LEVELS; ++level) {
        if (!s.limits[level]) continue;
        write_limit_figure(first + level, s.limits[level]->lower);
        write_limit_figure(last - level, s.limits[level]->upper);
    }
    write_limit_figure(MEDIAN_SCREEN_ROW, s.median);
}

void write_summary(const MedianSummary& s) {
    write_spread(s);
    write_percentiles(s);
    write_bracket();
    write_limits(s);
}

}  // namespace

void run_median_percentiles() {
    ResultWindow window(" MEDIAN ", WindowStyle::Worksheet);
    if (!window) return;
    update_extent();
    const std::optional<MedianSummary> summary = gather_summary();
    if (summary) write_summary(*summary);
    window.finish();
    if (summary)
        plot_percentile_curve({summary->sorted, static_cast<float>(summary->median), sample_names[current_sample],
                               column_names[current_column]});
}
