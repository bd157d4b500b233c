// The frame every chart runs through: the " Show graph " question, the
// graphics mode with its plot box, text at pixel positions, the way back to
// the menu, and the value-to-pixel and tick rules that the plots share.
#pragma once

#include <cstdint>
#include <functional>

// The plot box and the largest pixel coordinates, set by begin_chart.
struct ChartArea {
    int16_t screen_max_x;
    int16_t screen_max_y;
    int16_t plot_left;
    int16_t plot_top;
    int16_t plot_right;
    int16_t plot_bottom;
};
extern ChartArea chart_area;

// Shown when the terminal cannot show a chart.
extern const char* const NO_CHART_MESSAGE;

// How every plot is shown: asks " Show graph "; on Yes draws the plot box,
// then the plot, waits for one key and returns to the text screen.  A plot
// is a function that draws from the data it is given (its own gate, if any,
// comes before this call).
void show_chart(const std::function<void()>& draw_plot);

// The frame's two halves, for show_chart and its tests.
// Asks " Show graph "; on Yes removes the hot keys, enters the graphics mode
// and draws the plot box.  1 when the chart is to be drawn; 0 when the user
// declined (nothing changed) or no chart can be shown (the user was told,
// the hot keys are bound again).
int16_t begin_chart();
// Formatted text (at most 79 characters) in white, its top-left corner at
// (x, y); white stays the drawing colour.
void draw_chart_text(double x, double y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Back to the text screen: cursor hidden, the hot keys bound again and an Esc
// queued, so that the menu bar hands back to the main loop, which redraws.
void end_chart();

// ---- scale and tick rules ---------------------------------------------------
// The arithmetic runs in double; only the scales, the tick step and the tick
// positions are kept in single precision.  A range is max - min taken in
// double.
// Pixels per unit: pixels / range.
float axis_scale(int pixels, double range);
// Whether an axis over range can be drawn: positive, finite, and not so
// small that its scale overflows single precision (below about 2e-36).
bool drawable_range(double range);
// The power of ten of the range's decimal exponent, truncated toward zero.
float tick_step(double range);
// Pixel offsets of the first tick from the axis start: the smallest multiple
// of step not below min (x), the largest not above max (y), times scale.
float first_x_tick_offset(float min, float step);
float first_y_tick_offset(float max, float step);
// Pixel positions of values, truncated toward zero by the drawing.
double value_to_x(float value, float min, float scale);
double value_to_y(float value, float max, float scale);
// x ticks from (x, y1) to (x, y2) while x <= plot_right (inclusive) or
// x < plot_right; y ticks from (x1, y) to (x2, y) while y <= plot_bottom.
void draw_x_ticks(float min, float max, float scale, int y1, int y2, bool inclusive);
void draw_y_ticks(float min, float max, float scale, int x1, int x2);
// The x at which a name stands centred on the screen.
int centred_text_x(const char* text);
// Half the text height: a label at y - this has its centre on row y.
int half_text_height();
