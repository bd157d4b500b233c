/*
 * Draws one falling step line per group over a shared time axis. plot_survival_curves turns away a
 * range that cannot be scaled, then passes draw_survival_curves to show_chart, which draws labels
 * and axes in solid line before the groups. One range and one scale serve every group, so the
 * curves can be compared.
 */
#include "charts/survival_curves.h"

#include <cmath>

#include "charts/chart_frame.h"
#include "platform/graphics.h"

namespace {

constexpr double MIN_TIME_RANGE = 1e-10;
constexpr int PERCENT_LABELS_MAX = 11;
constexpr int TICK_REACH = 5;
// Solid, dotted and centre line, in turn.
constexpr int CURVE_STYLES = 3;

int plot_height() { return chart_area.plot_bottom - chart_area.plot_top; }

void draw_labels(const SurvivalCurves& curves, int h) {
    draw_chart_text(0, 0, "Survival proportion %20s censored", curves.censoring_name.c_str());
    const int bottom_row = chart_area.screen_max_y - h;
    draw_chart_text(centred_text_x(curves.time_name.c_str()), bottom_row, "%s", curves.time_name.c_str());
    draw_chart_text(chart_area.plot_left, bottom_row, "%g", curves.range.min);
    draw_chart_text(chart_area.plot_right, bottom_row, "%g", curves.range.max);
}

// 100%, 90%, ... every tenth of the height; the position is summed in
// single precision, which in 640 x 480 ends just below the box before 0%.
void draw_percent_axis(int h) {
    const float step = static_cast<float>(plot_height() / 10.0);
    float y = chart_area.plot_top;
    // The label count also ends the loop when the step is 0 and y would never pass the bottom.
    for (int label = 0; label < PERCENT_LABELS_MAX && y <= chart_area.plot_bottom; ++label) {
        draw_chart_text(0, y - h / 2, "%3d%%", 100 - 10 * label);
        draw_line(chart_area.plot_left - TICK_REACH, y, chart_area.plot_left + TICK_REACH, y);
        y = static_cast<float>(y + step);
    }
}

// From 100% at the smallest time, a horizontal then a vertical line to each
// step; the group's name stands where the curve ends.
void draw_curve(const SurvivalCurve& curve, const TimeRange& range, float sx, int h) {
    double pen_x = chart_area.plot_left;
    double pen_y = chart_area.plot_top;
    // A group without times draws no line, and its name stands at the top left.
    for (std::size_t i = 0; i < curve.times.size(); ++i) {
        const double x = value_to_x(curve.times[i], range.min, sx);
        // survival is a proportion: 0.75 in a height of 400 lies 100 pixels below plot_top.
        const double y = std::trunc(chart_area.plot_top + (1.0 - curve.survival[i]) * plot_height());
        // The old level holds up to x and drops only there. Times must ascend, or the line would
        // run back to the left.
        draw_line(pen_x, pen_y, x, pen_y);
        draw_line(x, pen_y, x, y);
        pen_x = x;
        pen_y = y;
    }
    draw_chart_text(pen_x + measure_text_width("I"), pen_y - h / 2, "%s", curve.name.c_str());
}

void draw_survival_curves(const SurvivalCurves& curves) {
    set_line_style(LINE_SOLID, 0, THIN_LINE);
    const int h = measure_text_height("W");
    draw_labels(curves, h);
    draw_percent_axis(h);
    const TimeRange& range = curves.range;
    const float sx =
        axis_scale(chart_area.plot_right - chart_area.plot_left, static_cast<double>(range.max) - range.min);
    draw_x_ticks(range.min, range.max, sx, chart_area.plot_bottom - TICK_REACH, chart_area.plot_bottom + TICK_REACH,
                 false);
    for (std::size_t g = 0; g < curves.groups.size(); ++g) {
        // The remainder serves directly as the style number, so the three styles must be numbered
        // 0 to 2. Group 4 takes style 1, as group 1 does.
        set_line_style(static_cast<int>(g % CURVE_STYLES), 0, THIN_LINE);
        draw_curve(curves.groups[g], range, sx, h);
    }
}

}  // namespace

void plot_survival_curves(const SurvivalCurves& curves) {
    const double range = static_cast<double>(curves.range.max) - curves.range.min;
    // A NaN range fails the comparison and returns here; an infinite one passes it and is stopped
    // by isfinite.
    if (!(range >= MIN_TIME_RANGE) || !std::isfinite(range)) return;
    show_chart([&] { draw_survival_curves(curves); });
}
