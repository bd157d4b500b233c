#include "charts/group_dot_plot.h"

#include <algorithm>

#include "charts/chart_frame.h"
#include "platform/graphics.h"
#include "platform/kit.h"
#include "shell/prompts.h"
#include "worksheet/worksheet.h"

namespace {

// Dots of equal values stand this far apart, left to right.
constexpr int DOT_SPACING = 4;

float value_of(const GroupEntry& entry) { return cell_slot(entry.row, current_column)->value; }

// One slot per sample index up to the largest among the groups; a lone
// first sample gets three, so that it does not fill the box.
int slot_count(const int16_t* group_samples, int k) {
    int largest = *std::max_element(group_samples, group_samples + k);
    return largest == 0 ? 3 : largest + 1;
}

int slot_x(int sample, float slot_width) {
    return static_cast<int>(chart_area.plot_left + (sample + 0.5) * slot_width);
}

// Each dot is a 3 by 3 square; one that would cover another moves right.
void draw_dots(const GroupEntry* entries, int n, float slot_width, float ymax, float sy) {
    set_line_style(LINE_SOLID, 0, THICK_LINE);
    for (int i = 0; i < n; ++i) {
        int x = slot_x(entries[i].sample, slot_width);
        double y = value_to_y(value_of(entries[i]), ymax, sy);
        while (read_pixel(x, y - 1) != 0) x += DOT_SPACING;
        draw_line(x, y - 1, x, y + 1);
    }
}

void draw_group_medians(int k, const int16_t* group_samples, const int16_t* group_sizes,
                        const float* medians, float slot_width, float ymax, float sy) {
    int h = measure_text_height("W");
    set_line_style(LINE_SOLID, 0, THIN_LINE);
    set_draw_color(15);
    for (int g = 0; g < k; ++g) {
        int s = group_samples[g];
        int x = slot_x(s, slot_width);
        double y = value_to_y(medians[s], ymax, sy);
        draw_line(x - 5, y, x + 15, y);
        draw_chart_text(x - 10 - measure_text_width("999"), y - h / 2, "%g", medians[s]);
        draw_chart_text(x - measure_text_width("n1="), chart_area.screen_max_y - h, "n%d=%d", s + 1,
                        group_sizes[g]);
    }
}

void draw_pooled_median(const GroupEntry* entries, int n, float ymax, float sy) {
    float median = (value_of(entries[(n - 1) / 2]) + value_of(entries[n / 2])) / 2;
    double y = value_to_y(median, ymax, sy);
    set_line_style(LINE_DOTTED, 0, THIN_LINE);
    draw_line(chart_area.plot_left, y, chart_area.plot_right, y);
    draw_chart_text(0, y - half_text_height(), "%g", median);
}

}  // namespace

void plot_group_dots(const GroupEntry* entries, int n, int k, const int16_t* group_samples,
                     const int16_t* group_sizes, const float* medians, float p) {
    if (n <= 0 || k <= 0) return;
    float ymin = value_of(entries[0]);
    float ymax = value_of(entries[n - 1]);
    if (ymax == ymin) return;
    if (!begin_chart()) return;
    int h = measure_text_height("W");
    draw_chart_text(0, 0, "%s     N=%d     p < %06.4f", column_names[current_column], n, p);
    draw_chart_text(0, chart_area.plot_top - h / 2, "%g", ymax);
    draw_chart_text(0, chart_area.plot_bottom - h / 2, "%g", ymin);
    float slot_width =
        static_cast<float>(chart_area.plot_right - chart_area.plot_left) / slot_count(group_samples, k);
    float sy = axis_scale(chart_area.plot_bottom - chart_area.plot_top, static_cast<double>(ymax) - ymin);
    draw_y_ticks(ymin, ymax, sy, chart_area.plot_left - 10, chart_area.plot_left - 2);
    draw_dots(entries, n, slot_width, ymax, sy);
    draw_group_medians(k, group_samples, group_sizes, medians, slot_width, ymax, sy);
    draw_pooled_median(entries, n, ymax, sy);
    wait_key();
    end_chart();
}
