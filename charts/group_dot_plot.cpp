/*
 * Draws each group's values as dots around its own slot on a shared vertical axis, with a median
 * line per group and a dotted line for the median of all values. show_group_dots turns away data
 * that cannot be scaled before the user is asked anything, then passes draw_group_dots to
 * show_chart. The values must be in ascending order, because the axis ends are read from the first
 * and last and the pooled median from the middle.
 */
#include "charts/group_dot_plot.h"

#include <algorithm>

#include "charts/chart_frame.h"
#include "platform/graphics.h"
#include "shell/procedure_kit.h"

namespace {

// Dots of equal values stand this far apart, left to right.
constexpr int DOT_SPACING = 4;

// One slot per sample index up to the largest among the groups; a lone
// first sample gets three, so that it does not fill the box.
int slot_count(const std::vector<DotPlotGroup>& groups) {
    // Slots count from 0, so groups in slots 0 and 2 give three slots, the middle one left blank.
    int largest = 0;
    for (const DotPlotGroup& group : groups) largest = std::max<int>(largest, group.slot);
    return largest == 0 ? 3 : largest + 1;
}

// The half puts x in the middle of the slot: with plot_left 40 and a width of 140, slot 1 is at
// 250.
int slot_x(int slot, float slot_width) { return static_cast<int>(chart_area.plot_left + (slot + 0.5) * slot_width); }

// Each dot is a 3 by 3 square; one that would cover another moves right.
void draw_dots(const GroupDotPlotData& data, float slot_width, float ymax, float sy) {
    set_line_style(LINE_SOLID, 0, THICK_LINE);
    for (std::size_t i = 0; i < data.values.size(); ++i) {
        int x = slot_x(data.value_slots[i], slot_width);
        // An equal value drawn earlier in this slot has already lit the pixel tested next. Any lit
        // pixel counts as taken, so the dots must be drawn before the median lines.
        double y = value_to_y(data.values[i], ymax, sy);
        while (read_pixel(x, y - 1) != 0) x += DOT_SPACING;
        draw_line(x, y - 1, x, y + 1);
    }
}

void draw_group_medians(const std::vector<DotPlotGroup>& groups, float slot_width, float ymax, float sy) {
    int h = measure_text_height("W");
    set_line_style(LINE_SOLID, 0, THIN_LINE);
    set_draw_color(15);
    for (const DotPlotGroup& group : groups) {
        int x = slot_x(group.slot, slot_width);
        double y = value_to_y(group.median, ymax, sy);
        // Reaches further right than left, as equal values spread to the right.
        draw_line(x - 5, y, x + 15, y);
        // Adding 0.0f turns a negative zero into plain zero, so that %g does not print "-0".
        draw_chart_text(x - 10 - measure_text_width("999"), y - h / 2, "%g", group.median + 0.0f);
        draw_chart_text(x - measure_text_width("n1="), chart_area.screen_max_y - h, "n%d=%d", group.slot + 1,
                        group.size);
    }
}

void draw_pooled_median(const std::vector<float>& values, float ymax, float sy) {
    // For n = 5 both indices are 2; for n = 6 they are 2 and 3. An empty list must not get here.
    const std::size_t n = values.size();
    // In double: two values near 3e38 would overflow a float32 sum.
    const float median = static_cast<float>((static_cast<double>(values[(n - 1) / 2]) + values[n / 2]) / 2);
    double y = value_to_y(median, ymax, sy);
    set_line_style(LINE_DOTTED, 0, THIN_LINE);
    draw_line(chart_area.plot_left, y, chart_area.plot_right, y);
    draw_chart_text(0, y - half_text_height(), "%g", median + 0.0f);
}

}  // namespace

void draw_group_dots(const GroupDotPlotData& data) {
    const float ymin = data.values.front();
    const float ymax = data.values.back();
    int h = measure_text_height("W");
    // This text also leaves white as the drawing colour, which the ticks and dots below rely on.
    draw_chart_text(0, 0, "%s     N=%d     p < %06.4f", data.title.c_str(), static_cast<int>(data.values.size()),
                    p_upper_bound(data.p, 4));
    draw_chart_text(0, chart_area.plot_top - h / 2, "%g", ymax + 0.0f);
    draw_chart_text(0, chart_area.plot_bottom - h / 2, "%g", ymin + 0.0f);
    float slot_width = static_cast<float>(chart_area.plot_right - chart_area.plot_left) / slot_count(data.groups);
    float sy = axis_scale(chart_area.plot_bottom - chart_area.plot_top, static_cast<double>(ymax) - ymin);
    draw_y_ticks(ymin, ymax, sy, chart_area.plot_left - 10, chart_area.plot_left - 2);
    draw_dots(data, slot_width, ymax, sy);
    draw_group_medians(data.groups, slot_width, ymax, sy);
    draw_pooled_median(data.values, ymax, sy);
}

void show_group_dots(const GroupDotPlotData& data) {
    if (data.values.empty() || data.groups.empty()) return;
    // When all values are equal the range is zero, so no chart is offered.
    if (!drawable_range(static_cast<double>(data.values.back()) - data.values.front())) return;
    show_chart([&] { draw_group_dots(data); });
}
