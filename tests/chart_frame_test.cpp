// The chart frame: the " Show graph " question, the plot box, the way back
// to the menu, the case where no chart can be shown, and the shared scale
// and tick rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "charts/chart_frame.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "tests/chart_capture.h"

namespace {

// Whether F1 runs the help: the help's command is recorded when it does.
bool help_runs_on_f1() {
    size_t before = headless_commands().size();
    headless_keys({KEY_F1, key('z')});
    int next = read_key();
    EXPECT_EQ(next, key('z')) << "no other key may come first";
    return headless_commands().size() > before;
}

// The hot keys as start-up binds them.
void start_with_hot_keys() {
    headless_start();
    set_hot_key(KEY_ALT_P, print_window_hot_key, 0);
    set_hot_key(KEY_F1, show_help, 0);
}

class ChartFrame : public ::testing::Test {
protected:
    void SetUp() override { start_with_hot_keys(); }
    void TearDown() override { leave_graphics(); }
};

TEST_F(ChartFrame, DecliningChangesNothing) {
    for (int answer : {key('N'), key('n'), KEY_ESC, KEY_ENTER}) {
        start_with_hot_keys();
        std::string screen_before = screen_text();
        headless_keys({answer});
        EXPECT_EQ(begin_chart(), 0);
        EXPECT_FALSE(graphics_active());
        EXPECT_EQ(screen_text(), screen_before) << "the question's box is closed";
        // Hot keys still bound, and no Esc queued: F1 runs, then 'z' comes.
        EXPECT_TRUE(help_runs_on_f1());
    }
}

TEST_F(ChartFrame, YesDrawsThePlotBoxIn640By480) {
    headless_keys({key('y')});
    ASSERT_EQ(begin_chart(), 1);
    EXPECT_TRUE(graphics_active());
    EXPECT_EQ(chart_area.screen_max_x, 639);
    EXPECT_EQ(chart_area.screen_max_y, 479);
    EXPECT_EQ(chart_area.plot_left, 40);
    EXPECT_EQ(chart_area.plot_right, 599);
    EXPECT_EQ(chart_area.plot_top, 16);
    EXPECT_EQ(chart_area.plot_bottom, 463);
    // The frame (38, 14)-(601, 465) in light grey, and nothing else.
    for (int x = 38; x <= 601; ++x) {
        EXPECT_EQ(read_pixel(x, 14), 7) << x;
        EXPECT_EQ(read_pixel(x, 465), 7) << x;
    }
    for (int y = 14; y <= 465; ++y) {
        EXPECT_EQ(read_pixel(38, y), 7) << y;
        EXPECT_EQ(read_pixel(601, y), 7) << y;
    }
    EXPECT_EQ(read_pixel(37, 14), 0);
    EXPECT_EQ(read_pixel(38, 13), 0);
    EXPECT_EQ(read_pixel(602, 465), 0);
    EXPECT_EQ(read_pixel(39, 15), 0);
    end_chart();
}

TEST_F(ChartFrame, HotKeysAreOffDuringTheChartAndBackWithAnEscAfterIt) {
    headless_keys({key('Y'), KEY_F1});
    ASSERT_EQ(begin_chart(), 1);
    EXPECT_EQ(wait_key(), KEY_F1) << "F1 is a plain key on the graphics screen";
    EXPECT_TRUE(headless_commands().empty());
    end_chart();
    EXPECT_FALSE(graphics_active());
    EXPECT_EQ(read_key(), KEY_ESC) << "the queued Esc comes first";
    EXPECT_TRUE(help_runs_on_f1());
}

TEST_F(ChartFrame, MenuBarReadsTheQueuedEscAfterAChart) {
    headless_keys(show_then_end_chart());
    ASSERT_EQ(begin_chart(), 1);
    wait_key();
    end_chart();
    begin_menu(2, 1, 2, 78, BOX_NONE, 0x03, 0x13, nullptr);
    add_menu_item(0, 0, " Item ", 'I', 10, 0, nullptr, 0, 0);
    end_menu(10, 1, 0, 0, 0x1E, 0x1B, 0x00, 0x5E);
    EXPECT_EQ(run_menu(), -1);  // with no key left in the script but the Esc
    EXPECT_EQ(kit_error_code(), 1);
}

TEST_F(ChartFrame, TextIsWhiteAtItsTopLeftCornerAndWhiteStays) {
    headless_keys({key('Y')});
    ASSERT_EQ(begin_chart(), 1);
    draw_chart_text(100, 200, "N=%d p < %06.4f", 12, 0.05);
    ASSERT_EQ(graphics_texts().size(), 1u);
    EXPECT_EQ(graphics_texts()[0].text, "N=12 p < 0.0500");
    EXPECT_EQ(graphics_texts()[0].x, 100);
    EXPECT_EQ(graphics_texts()[0].y, 200);
    EXPECT_EQ(graphics_texts()[0].color, 15);
    draw_line(100, 300, 110, 300);
    EXPECT_EQ(read_pixel(105, 300), 15);
    // A text longer than the line buffer is cut at 79 characters.
    draw_chart_text(0, 0, "%s", std::string(100, 'x').c_str());
    EXPECT_EQ(graphics_texts().back().text.size(), 79u);
    end_chart();
}

// The headless backend's screen and keys, as a terminal would have them:
// the graphics mode then has to find a terminal to show the chart on.
class TerminalStandIn : public Backend {
public:
    explicit TerminalStandIn(Backend* inner) : inner_(inner) {}
    void present(const ScreenBuffer& screen) override { inner_->present(screen); }
    int next_key() override { return inner_->next_key(); }
    void flush_type_ahead() override { inner_->flush_type_ahead(); }
    void beep() override { inner_->beep(); }
    void suspend() override {}
    void resume() override {}
    void shutdown() override {}

private:
    Backend* inner_;
};

TEST_F(ChartFrame, WithoutATerminalTheUserIsToldAndTheNextChartTriesAgain) {
    Backend* headless = current_backend();
    TerminalStandIn terminal(headless);
    set_backend(&terminal);
    set_graphics_terminal_path("/nonexistent/tty");
    headless_keys({key('Y'), key('q')});
    std::string screen_before = screen_text();
    int windows_before = window_count();
    EXPECT_EQ(begin_chart(), 0);
    EXPECT_FALSE(graphics_active());
    EXPECT_EQ(window_count(), windows_before);
    EXPECT_EQ(screen_text(), screen_before) << "the message box has closed";
    EXPECT_EQ(headless_keys_left(), 0) << "the box waited for its key";
    // While the box is up it shows the message on one line.
    headless_keys({key('Y')});
    try {
        begin_chart();
        ADD_FAILURE() << "the box should wait for a key";
    } catch (const KeyScriptExhausted&) {
    }
    EXPECT_NE(screen_row(12).find(NO_CHART_MESSAGE), std::string::npos) << screen_text();
    close_window();
    // Hot keys bound again and no Esc queued (on the headless backend, so
    // that the help's command is only recorded).
    set_backend(headless);
    start_with_hot_keys();
    headless = current_backend();
    TerminalStandIn second_terminal(headless);
    set_backend(&second_terminal);
    headless_keys({key('Y'), key('q')});
    EXPECT_EQ(begin_chart(), 0);
    set_backend(headless);
    EXPECT_TRUE(help_runs_on_f1());
    // The next chart asks again and finds a terminal (a pseudo-terminal
    // nobody answers on: characters then); the graphics screen takes the
    // keys until the chart ends.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    set_graphics_terminal_path(ptsname(master));
    set_backend(&second_terminal);
    headless_keys({key('Y')});
    EXPECT_EQ(begin_chart(), 1);
    EXPECT_TRUE(graphics_active());
    EXPECT_NE(current_backend(), &second_terminal);
    end_chart();
    EXPECT_EQ(current_backend(), &second_terminal);
    set_backend(headless);
    set_graphics_terminal_path("/dev/tty");
    close(master);
}

// ---- scale and tick rules ---------------------------------------------------

struct StepCase {
    float range;
    float step;
};

TEST(ChartScales, TickStepIsThePowerOfTenOfTheTruncatedExponent) {
    const StepCase cases[] = {{0.05f, 0.1f}, {0.5f, 1}, {1, 1}, {9.99f, 1}, {10, 10},
                              {250, 100}, {0.0099f, 0.01f}, {12345, 10000}};
    for (const StepCase& c : cases) EXPECT_FLOAT_EQ(tick_step(c.range), c.step) << c.range;
}

TEST(ChartScales, FirstTicksAreTheNearestMultiplesInsideTheRange) {
    EXPECT_FLOAT_EQ(first_x_tick_offset(-3.5f, 1), 0.5f);  // tick at -3
    EXPECT_FLOAT_EQ(first_x_tick_offset(2.25f, 1), 0.75f);  // at 3
    EXPECT_FLOAT_EQ(first_x_tick_offset(20, 10), 0);       // at 20 itself
    EXPECT_FLOAT_EQ(first_y_tick_offset(12.5f, 1), 0.5f);  // at 12
    EXPECT_FLOAT_EQ(first_y_tick_offset(-3.25f, 1), 0.75f);  // at -4
    EXPECT_FLOAT_EQ(first_y_tick_offset(30, 10), 0);
    // step - min and max + step are taken in double: in single precision
    // they round to a multiple of the step, and the first tick would stand
    // outside the range (at 0, above a max of -1e-8).
    EXPECT_FLOAT_EQ(first_x_tick_offset(1e-8f, 1), 1);   // at 1
    EXPECT_FLOAT_EQ(first_y_tick_offset(-1e-8f, 1), 1);  // at -1
}

// The scale is kept in single precision, the pixel position is not: for a
// range of 17 the scale 447 / 17 rounds to 26.294117 and the lowest value
// maps to 16 + 17 x 26.294117 = 462.99999, row 462 (rounded to single
// precision first it would come out as 463).
TEST(ChartScales, PixelPositionsAreTruncatedFromDoubleArithmetic) {
    chart_area = {639, 479, 40, 16, 599, 463};
    const float sy = axis_scale(447, 17.0);
    EXPECT_EQ(sy, 26.294117f);
    EXPECT_EQ(value_to_y(0, 17, sy), 462);
    EXPECT_EQ(value_to_y(17, 17, sy), 16);
    EXPECT_EQ(value_to_x(17, 0, sy), 486);  // 40 + 446.99998
}

std::vector<int> tick_rows(int x) {
    std::vector<int> rows;
    for (int y = 0; y < 480; ++y)
        if (read_pixel(x, y) != 0) rows.push_back(y);
    return rows;
}

std::vector<int> tick_columns(int y) {
    std::vector<int> columns;
    for (int x = 0; x < 640; ++x)
        if (read_pixel(x, y) != 0) columns.push_back(x);
    return columns;
}

TEST_F(ChartFrame, TicksStandAtTheMultiplesOfTheStep) {
    headless_keys({key('Y')});
    ASSERT_EQ(begin_chart(), 1);
    // 0.5 .. 3.7: step 1, ticks at 3, 2, 1, y = 16 + (3.7 - v) * 447 / 3.2.
    float sy = axis_scale(463 - 16, 3.7f - 0.5f);
    draw_y_ticks(0.5f, 3.7f, sy, 30, 38);
    EXPECT_EQ(tick_rows(30), (std::vector<int>{113, 253, 393}));
    // -3.5 .. 8: step 10, the only multiple is 0, x = 40 + 3.5 * 559 / 11.5.
    float sx = axis_scale(599 - 40, 11.5f);
    draw_x_ticks(-3.5f, 8, sx, 470, 475, true);
    EXPECT_EQ(tick_columns(472), (std::vector<int>{210}));
    EXPECT_EQ(value_to_x(0, -3.5f, sx), 210);
    EXPECT_EQ(value_to_y(3, 3.7f, sy), 113);
    end_chart();
}

TEST_F(ChartFrame, TheXTickBoundIsInclusiveOrStrictAsThePlotSays) {
    headless_keys({key('Y')});
    ASSERT_EQ(begin_chart(), 1);
    // 0 .. 4 makes 139.75 pixels a step, exactly: the fifth tick is on 599.
    float sx = axis_scale(559, 4);
    draw_x_ticks(0, 4, sx, 470, 472, true);
    EXPECT_EQ(tick_columns(471), (std::vector<int>{40, 179, 319, 459, 599}));
    draw_x_ticks(0, 4, sx, 474, 476, false);
    EXPECT_EQ(tick_columns(475), (std::vector<int>{40, 179, 319, 459}));
    end_chart();
}

TEST_F(ChartFrame, TickLoopsEndOnUselessScales) {
    headless_keys({key('Y')});
    ASSERT_EQ(begin_chart(), 1);
    draw_y_ticks(0, 1e-30f, axis_scale(447, 1e-30f), 30, 38);
    draw_y_ticks(-3e38f, 3e38f, axis_scale(447, 3e38f * 2), 30, 38);
    draw_x_ticks(1, 1, axis_scale(559, 0), 470, 475, true);
    end_chart();
}

TEST_F(ChartFrame, NamesAreCentredOnTheScreen) {
    headless_keys({key('Y')});
    ASSERT_EQ(begin_chart(), 1);
    EXPECT_EQ(centred_text_x("AGE"), (639 - 24) / 2);
    EXPECT_EQ(half_text_height(), 4);
    end_chart();
}

}  // namespace
