#include "charts/scatter_plot.h"

#include <algorithm>
#include <cmath>

#include "charts/chart_frame.h"
#include "platform/graphics.h"
#include "shell/procedure_kit.h"

namespace {

constexpr double POINT_RADIUS = 2;

bool positive_finite_range(float min, float max) {
    return drawable_range(static_cast<double>(max) - min);
}

struct Scales {
    float sx;
    float sy;
};

void draw_labels(const ScatterPlot& plot, int h) {
    draw_chart_text(0, 0, "%-10s   %s   N=%d   r(Spearman)=%+4.2f   p < %06.4f", plot.y_name.c_str(),
                    plot.sample_name.c_str(), static_cast<int>(plot.x.size()),
                    without_negative_zero(plot.rs, 2), p_upper_bound(plot.p, 4));
    draw_chart_text(centred_text_x(plot.x_name.c_str()), chart_area.plot_bottom + h, "%s", plot.x_name.c_str());
    draw_chart_text(0, chart_area.plot_top - h / 2, "%g", plot.y_max);
    draw_chart_text(0, chart_area.plot_bottom - h / 2, "%g", plot.y_min);
    draw_chart_text(chart_area.plot_left, chart_area.screen_max_y - h, "%g", plot.x_min);
    draw_chart_text(chart_area.plot_right, chart_area.screen_max_y - h, "%g", plot.x_max);
}

void draw_ticks(const ScatterPlot& plot, Scales s) {
    draw_x_ticks(plot.x_min, plot.x_max, s.sx, chart_area.plot_bottom + 2, chart_area.plot_bottom + 9, true);
    draw_y_ticks(plot.y_min, plot.y_max, s.sy, chart_area.plot_left - 10, chart_area.plot_left - 2);
}

void draw_points(const ScatterPlot& plot, Scales s) {
    for (std::size_t i = 0; i < plot.x.size(); ++i)
        draw_circle(value_to_x(plot.x[i], plot.x_min, s.sx), value_to_y(plot.y[i], plot.y_max, s.sy),
                    POINT_RADIUS);
}

// The row of a value on the line, in double: a steep line's ends lie far
// outside the screen, and the drawing clips them.
double line_row(const ScatterPlot& plot, float x, Scales s) {
    const double value = static_cast<double>(plot.a) + static_cast<double>(plot.b) * x;
    return std::trunc(chart_area.plot_top + (plot.y_max - value) * s.sy);
}

// From the left edge of the box at x_min to its right edge at x_max, not
// limited to the box; "r=" at the right end, or at the box's top or bottom
// where a steep line leaves it, so that the label stays on the screen.
void draw_regression_line(const ScatterPlot& plot, Scales s) {
    const double left_row = line_row(plot, plot.x_min, s);
    const double right_row = line_row(plot, plot.x_max, s);
    const double right = chart_area.plot_left + (static_cast<double>(plot.x_max) - plot.x_min) * s.sx;
    set_line_style(LINE_DOTTED, 0, THIN_LINE);
    draw_line(chart_area.plot_left, left_row, right, right_row);
    set_line_style(LINE_SOLID, 0, THIN_LINE);
    if (!std::isfinite(right_row)) return;
    const double label_row = std::clamp<double>(right_row, chart_area.plot_top, chart_area.plot_bottom);
    draw_chart_text(chart_area.plot_right - 8 * measure_text_width("1"), label_row, "r=%+4.2f",
                    without_negative_zero(plot.r, 2));
}

}  // namespace

bool scatter_plot_drawable(const ScatterPlot& plot) {
    return plot.x.size() >= 2 && plot.x.size() == plot.y.size() && positive_finite_range(plot.x_min, plot.x_max) &&
           positive_finite_range(plot.y_min, plot.y_max);
}

void draw_scatter(const ScatterPlot& plot) {
    set_line_style(LINE_SOLID, 0, THIN_LINE);
    const int h = measure_text_height("W");
    draw_labels(plot, h);
    const Scales s{
        axis_scale(chart_area.plot_right - chart_area.plot_left, static_cast<double>(plot.x_max) - plot.x_min),
        axis_scale(chart_area.plot_bottom - chart_area.plot_top, static_cast<double>(plot.y_max) - plot.y_min)};
    draw_ticks(plot, s);
    draw_points(plot, s);
    if (plot.line) draw_regression_line(plot, s);
}
