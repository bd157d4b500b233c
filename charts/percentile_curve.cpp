/*
 * Turns one sample's sorted values into a rising line, each value one equal step higher than the
 * last. plot_percentile_curve tests the spread before it hands draw_percentile_curve to
 * show_chart, so the drawing code takes front() and back() and scales by the range without tests
 * of its own. xmin and the scale sx are worked out once and passed down, so ticks, median and
 * curve share one mapping. The helpers also share the pen and the line style, and those that
 * change the style leave it thin and solid.
 */
#include "charts/percentile_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "charts/chart_frame.h"
#include "platform/graphics.h"

namespace {

constexpr int PERCENT_STEPS = 10;
constexpr int MARK_HALF_WIDTH = 3;

int text_width(const char* text) { return measure_text_width("W") * static_cast<int>(std::strlen(text)); }

// A number drawn from x that would run past the screen's right edge ends at
// the edge instead, so that it is never cut.
double x_within_screen(double x, const char* text) {
    // With screen_max_x at 639 and five characters of 8 pixels, the start is at most 639 + 1 - 40
    // = 600.
    return std::min(x, static_cast<double>(chart_area.screen_max_x + 1 - text_width(text)));
}

void draw_title_and_value_axis_labels(const PercentileCurve& curve, float xmin, float xmax) {
    const int h = measure_text_height("W");
    const int bottom_row = chart_area.screen_max_y - h;
    const int n = static_cast<int>(curve.sorted.size());
    draw_chart_text(chart_area.plot_left, 0, "%s   (N= %d)", curve.sample_name, n);
    draw_chart_text(chart_area.plot_left, bottom_row, "%g", xmin);
    char max_text[32];
    std::snprintf(max_text, sizeof max_text, "%g", xmax);
    draw_chart_text(x_within_screen(chart_area.plot_right, max_text), bottom_row, "%s", max_text);
    draw_chart_text(centred_text_x(curve.column_name), bottom_row, "%s", curve.column_name);
}

// 100% at the top down to 10%; 0% has neither label nor tick.
void draw_percent_axis() {
    set_line_style(LINE_SOLID, 0, THIN_LINE);
    const float step = static_cast<float>(chart_area.plot_bottom - chart_area.plot_top) / PERCENT_STEPS;
    float y = chart_area.plot_top;
    for (int percent = 100; percent > 0; percent -= 100 / PERCENT_STEPS) {
        draw_chart_text(0, y - half_text_height(), "%3d%%", percent);
        draw_line(chart_area.plot_left - 8, y, chart_area.plot_left - 2, y);
        y = static_cast<float>(y + step);
    }
}

// The label stands right of the line, or left of it where it would run off
// the screen.
void draw_median(float median, float xmin, float sx) {
    const double xm = value_to_x(median, xmin, sx);
    const int w = measure_text_width("W");
    char text[48];
    std::snprintf(text, sizeof text, "%g (median)", median);
    double x = xm + w;
    // With xm 600, w 8 and "3.5 (median)" at 96 pixels, 608 + 96 = 704 is past 640, so the text
    // starts at 600 - 8 - 96 = 496.
    if (x + text_width(text) > chart_area.screen_max_x + 1) x = xm - w - text_width(text);
    draw_chart_text(x, chart_area.plot_top + (chart_area.plot_bottom - chart_area.plot_top) / 2, "%s", text);
    set_line_style(LINE_DOTTED, 0, THIN_LINE);
    draw_line(xm, chart_area.plot_top, xm, chart_area.plot_bottom);
    // draw_curve draws its first segment in whatever style is set, so dots left on here would show
    // in it.
    set_line_style(LINE_SOLID, 0, THIN_LINE);
}

// The i-th value stands at height (i + 1) / n, joined to the one before;
// equal values stand one above the other.
void draw_curve(std::span<const float> sorted, float xmin, float sx) {
    move_to(chart_area.plot_left, chart_area.plot_bottom);
    const float height = static_cast<float>(chart_area.plot_bottom - chart_area.plot_top);
    const float dy = height / static_cast<float>(sorted.size());
    // Begins one step up: four values in a height of 400 stand 100, 200, 300 and 400 above the
    // bottom.
    float y = static_cast<float>(chart_area.plot_bottom - dy);
    for (float value : sorted) {
        line_to(value_to_x(value, xmin, sx), std::trunc(y));
        // The mark is centred on the point line_to reached. The next line_to goes on from the pen,
        // so this relies on draw_line not moving it.
        const int x = get_current_x();
        const int pen_y = get_current_y();
        set_line_style(LINE_SOLID, 0, THICK_LINE);
        draw_line(x - MARK_HALF_WIDTH, pen_y, x + MARK_HALF_WIDTH, pen_y);
        set_line_style(LINE_SOLID, 0, THIN_LINE);
        y = static_cast<float>(y - dy);
    }
}

void draw_percentile_curve(const PercentileCurve& curve) {
    const float xmin = curve.sorted.front();
    const float xmax = curve.sorted.back();
    draw_title_and_value_axis_labels(curve, xmin, xmax);
    draw_percent_axis();
    const float sx = axis_scale(chart_area.plot_right - chart_area.plot_left, static_cast<double>(xmax) - xmin);
    draw_x_ticks(xmin, xmax, sx, chart_area.plot_bottom + 2, chart_area.plot_bottom + 9, true);
    draw_median(curve.median, xmin, sx);
    draw_curve(curve.sorted, xmin, sx);
}

}  // namespace

bool percentile_curve_drawable(std::span<const float> sorted) {
    if (sorted.empty()) return false;
    // Taken in double, since the difference of two finite floats can overflow a float. An infinite
    // or NaN end fails isfinite.
    const double range = static_cast<double>(sorted.back()) - sorted.front();
    return std::isfinite(range) && range >= PERCENTILE_CURVE_MIN_RANGE;
}

void plot_percentile_curve(const PercentileCurve& curve) {
    if (!percentile_curve_drawable(curve.sorted)) return;
    // The chart holds curve by reference, and curve only points at its values and names, so the
    // caller's data must live until show_chart is done.
    show_chart([&] { draw_percentile_curve(curve); });
}
