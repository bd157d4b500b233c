/*
 * Draws a table row by row as lines over equal slots, all against one vertical scale.
 * show_row_profiles offers the chart only when drawable accepts the data; draw_row_profiles makes
 * no such test, so a direct caller must bring at least one column and a range above zero. Slot
 * width and scale are worked out there once and handed down, which keeps the names under the
 * corners of the lines.
 */
#include "charts/row_profiles.h"

#include <algorithm>
#include <cmath>

#include "charts/chart_frame.h"
#include "platform/graphics.h"
#include "shell/procedure_kit.h"

namespace {

constexpr double MIN_RANGE = 0.00001;

int column_count(const RowProfiles& profiles) { return static_cast<int>(profiles.column_names.size()); }

// The middle of slot j: with plot_left 60 and slots 100 wide, slot 0 gives 110 and slot 2 gives
// 310.
double slot_x(int j, float slot_width) { return std::trunc(chart_area.plot_left + (j + 0.5) * slot_width); }

void draw_title_and_range(const RowProfiles& profiles, int h) {
    draw_chart_text(chart_area.plot_left, 0, "%s      N=%d      p < %06.4f", profiles.sample_name.c_str(), profiles.n,
                    p_upper_bound(profiles.p, 4));
    draw_chart_text(0, chart_area.plot_top - h / 2, "%g", profiles.vmax);
    draw_chart_text(0, chart_area.plot_bottom - h / 2, "%g", profiles.vmin);
}

// Each name centred under its slot on the bottom text row; with many
// columns a name that would run off the screen is moved onto it, and one
// that would cover the name before it is left out.
void draw_column_names(const RowProfiles& profiles, float slot_width, int h) {
    const int char_width = measure_text_width("W");
    int free_from = 0;
    for (int j = 0; j < column_count(profiles); ++j) {
        const std::string& name = profiles.column_names[j];
        const int width = char_width * static_cast<int>(name.size());
        int x = static_cast<int>(chart_area.plot_left + (j + 0.5) * slot_width - width / 2);
        x = std::clamp(x, 0, chart_area.screen_max_x + 1 - width);
        // free_from lies one character past the last name drawn: 5 characters of 8 pixels at 100
        // give 148, so a name at 140 is skipped. A skipped name leaves it unchanged.
        if (x < free_from) continue;
        draw_chart_text(x, chart_area.screen_max_y - h, "%s", name.c_str());
        free_from = x + width + char_width;
    }
}

void draw_profiles(const RowProfiles& profiles, float slot_width, float sy) {
    const int k = column_count(profiles);
    set_line_style(LINE_SOLID, 0, THIN_LINE);
    for (int r = 0; r < profiles.n; ++r) {
        // With k = 3, row 2 starts at element 6, so rows must hold n * k values. The cast comes
        // before the product to keep it out of int.
        const float* row = profiles.rows.data() + static_cast<std::ptrdiff_t>(r) * k;
        // Lifts the pen to the row's first value; without it the row would be joined to the end of
        // the one before.
        move_to(slot_x(0, slot_width), value_to_y(row[0], profiles.vmax, sy));
        for (int j = 1; j < k; ++j) line_to(slot_x(j, slot_width), value_to_y(row[j], profiles.vmax, sy));
    }
}

bool drawable(const RowProfiles& profiles) {
    const double range = static_cast<double>(profiles.vmax) - profiles.vmin;
    return column_count(profiles) > 1 && profiles.n > 1 && std::isfinite(range) && range > MIN_RANGE;
}

}  // namespace

void draw_row_profiles(const RowProfiles& profiles) {
    const int h = measure_text_height("W");
    const float slot_width =
        static_cast<float>(chart_area.plot_right - chart_area.plot_left) / static_cast<float>(column_count(profiles));
    const float sy = axis_scale(chart_area.plot_bottom - chart_area.plot_top,
                                static_cast<double>(profiles.vmax) - profiles.vmin);
    draw_title_and_range(profiles, h);
    draw_y_ticks(profiles.vmin, profiles.vmax, sy, chart_area.plot_left - 10, chart_area.plot_left - 2);
    draw_column_names(profiles, slot_width, h);
    draw_profiles(profiles, slot_width, sy);
}

void show_row_profiles(const RowProfiles& profiles) {
    if (drawable(profiles)) show_chart([&] { draw_row_profiles(profiles); });
}
