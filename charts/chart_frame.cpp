/*
 * Takes a chart from the yes/no question through graphics mode and back to the text screen, and
 * turns data values into pixels. show_chart runs the sequence: begin_chart asks, switches mode and
 * fills chart_area, the caller's function draws, a key is awaited and end_chart restores the text
 * screen. Helpers that give screen positions read chart_area, so they are of use only once
 * begin_chart has returned 1.
 */
#include "charts/chart_frame.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/graphics.h"
#include "platform/kit.h"
#include "shell/prompts.h"
#include "shell/look.h"
#include "platform/dos.h"

ChartArea chart_area = {};

const char* const NO_CHART_MESSAGE = " This terminal cannot show the chart ";

namespace {

// Margins around the plot box, in widths and heights of "W".
constexpr int LEFT_MARGIN_FACTOR = 5;
constexpr int TOP_MARGIN_FACTOR = 2;
constexpr int FRAME_COLOUR = 7;
constexpr int TEXT_COLOUR = 15;
// More ticks than any axis can hold: the loops end even on a scale that
// rounding has made useless.
constexpr int MAX_TICKS = 1000;

void report_no_chart() {
    int width = static_cast<int>(std::strlen(NO_CHART_MESSAGE));
    int left = (SCREEN_COLS - width) / 2;
    if (open_window(11, left, 13, left + width - 1, BOX_NONE, MESSAGE_BOX_BORDER, MESSAGE_BOX_TEXT) == 0) return;
    write_text("\n");
    write_text(NO_CHART_MESSAGE);
    read_key();
    close_window();
}

// Must run after enter_graphics, since it measures the mode and font in force. With a largest x of
// 639 and a W 8 pixels wide, the plot runs from 40 to 599.
void set_chart_area() {
    chart_area.screen_max_x = static_cast<int16_t>(get_max_x());
    chart_area.screen_max_y = static_cast<int16_t>(get_max_y());
    chart_area.plot_left = static_cast<int16_t>(LEFT_MARGIN_FACTOR * measure_text_width("W"));
    chart_area.plot_right = static_cast<int16_t>(chart_area.screen_max_x - chart_area.plot_left);
    chart_area.plot_top = static_cast<int16_t>(TOP_MARGIN_FACTOR * measure_text_height("W"));
    chart_area.plot_bottom = static_cast<int16_t>(chart_area.screen_max_y - chart_area.plot_top);
}

// Draws ticks from first while the position stays within bound; the
// position is kept in single precision and grows by step x scale.
template <typename DrawTick>
void draw_ticks(float first, double increment, float bound, bool inclusive, DrawTick draw_tick) {
    float position = first;
    for (int count = 0; count < MAX_TICKS; ++count) {
        // Written as a negated test so that a NaN position also ends the loop.
        if (!(inclusive ? position <= bound : position < bound)) return;
        draw_tick(position);
        // Checked after drawing, so a useless increment still leaves the first tick.
        if (!(increment > 0) || !std::isfinite(increment)) return;
        position = static_cast<float>(position + increment);
    }
}

}  // namespace

int16_t begin_chart() {
    if (confirm_yes_no(" Show graph ") != 1) return 0;
    // Suspended only after Yes; the failure branch below resumes them, and after a success
    // end_chart does.
    suspend_hot_keys();
    if (!enter_graphics(start_directory)) {
        report_no_chart();
        resume_hot_keys();
        return 0;
    }
    set_chart_area();
    set_line_style(LINE_SOLID, 0, THIN_LINE);
    set_draw_color(FRAME_COLOUR);
    // The frame stands 2 pixels outside the plot, so a 3-pixel dot on the very edge does not touch
    // it.
    draw_rectangle(chart_area.plot_left - 2, chart_area.plot_top - 2, chart_area.plot_right + 2,
                   chart_area.plot_bottom + 2);
    return 1;
}

void draw_chart_text(double x, double y, const char* format, ...) {
    set_draw_color(TEXT_COLOUR);
    char line[80];
    va_list args;
    va_start(args, format);
    // Longer text is cut at 79 characters to fit the buffer.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    draw_text_at(x, y, line);
}

void end_chart() {
    leave_graphics();
    hide_cursor();
    resume_hot_keys();
    push_key(KEY_ESC);
}

void show_chart(const std::function<void()>& draw_plot) {
    if (!begin_chart()) return;
    draw_plot();
    wait_key();
    end_chart();
}

float axis_scale(int pixels, double range) { return static_cast<float>(pixels / range); }

bool drawable_range(double range) {
    // The widest axis of the graphics mode sets the largest scale.
    constexpr double WIDEST_AXIS = 640;
    // Zero, negative and NaN ranges fail the first test, so the division never sees a zero.
    return range > 0 && std::isfinite(range) && WIDEST_AXIS / range <= FLT_MAX;
}

// A range of 250 gives 100. Below 1 the exponent truncates upward: 0.05 gives 0.1, a step wider
// than the range, so such an axis may show no tick at all.
float tick_step(double range) { return static_cast<float>(std::pow(10.0, std::trunc(std::log10(range)))); }

// With min 23 and step 10, fmod(-13, 10) is -3, raised to 7: the first tick is at 30. fmod keeps
// the sign of its first argument, hence the correction.
float first_x_tick_offset(float min, float step) {
    float offset = static_cast<float>(std::fmod(static_cast<double>(step) - min, step));
    return offset < 0 ? offset + step : offset;
}

// With max 47 and step 10, fmod(57, 10) is 7, so the first tick stands 7 units below the top, at
// 40.
float first_y_tick_offset(float max, float step) {
    float offset = static_cast<float>(std::fmod(static_cast<double>(max) + step, step));
    return offset < 0 ? offset + step : offset;
}

double value_to_x(float value, float min, float scale) {
    return std::trunc(chart_area.plot_left + (static_cast<double>(value) - min) * scale);
}

// Pixel rows grow downward, so max lands on plot_top and smaller values below it.
double value_to_y(float value, float max, float scale) {
    return std::trunc(chart_area.plot_top + (static_cast<double>(max) - value) * scale);
}

void draw_x_ticks(float min, float max, float scale, int y1, int y2, bool inclusive) {
    float step = tick_step(static_cast<double>(max) - min);
    double offset = first_x_tick_offset(min, step);
    float first = static_cast<float>(chart_area.plot_left + offset * scale);
    draw_ticks(first, static_cast<double>(step) * scale, chart_area.plot_right, inclusive,
               [&](float x) { draw_line(x, y1, x, y2); });
}

void draw_y_ticks(float min, float max, float scale, int x1, int x2) {
    float step = tick_step(static_cast<double>(max) - min);
    double offset = first_y_tick_offset(max, step);
    float first = static_cast<float>(chart_area.plot_top + offset * scale);
    draw_ticks(first, static_cast<double>(step) * scale, chart_area.plot_bottom, true,
               [&](float y) { draw_line(x1, y, x2, y); });
}

// Counts every character as wide as a W, which centres exactly only in a fixed-width font.
int centred_text_x(const char* text) {
    return (chart_area.screen_max_x - measure_text_width("W") * static_cast<int>(std::strlen(text))) / 2;
}

int half_text_height() { return measure_text_height("W") / 2; }
