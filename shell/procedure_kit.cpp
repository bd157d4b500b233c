#include "shell/procedure_kit.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kit.h"
#include "shell/look.h"
#include "shell/prompts.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

bool holds_number(int row, int column) {
    const Cell* cell = cell_slot(row, column);
    return cell != nullptr && cell->kind == CELL_NUMBER;
}

}  // namespace

ResultWindow::ResultWindow(const char* title, WindowStyle style) {
    const bool worksheet = style == WindowStyle::Worksheet;
    handle_ = open_window(RESULT_TOP, RESULT_LEFT, RESULT_BOTTOM, RESULT_RIGHT, BOX_SINGLE,
                          RESULT_BORDER_ATTR, worksheet ? WORKSHEET_WINDOW_ATTR : DIRECT_WINDOW_ATTR);
    if (handle_ != 0)
        set_window_title(title, TITLE_CENTRED, worksheet ? WORKSHEET_TITLE_ATTR : DIRECT_TITLE_ATTR);
}

ResultWindow::~ResultWindow() {
    // Only this window, and only while it is the active one: a box a callee
    // left open is not ours to close.
    if (handle_ != 0 && active_window() == handle_) close_window();
}

void ResultWindow::pause() const { pause_for_key(); }

void ResultWindow::finish() {
    if (handle_ == 0) return;
    pause();
    if (active_window() == handle_) close_window();
    handle_ = 0;
}

void PagedListing::line_written() {
    if (++written_ < page_lines_) return;
    pause_for_key();
    written_ = 0;
}

int16_t pick_numeric_column(int16_t row, int16_t column) {
    for (;;) {
        const int16_t chosen = pick_column(row, column);
        if (chosen < 0 || classify_column(chosen) > 0) return chosen;
    }
}

int16_t pick_new_sample(int16_t row, int16_t column, const std::vector<int16_t>& chosen) {
    const int16_t sample = pick_sample(row, column);
    for (int16_t earlier : chosen)
        if (earlier == sample) return -1;
    return sample;
}

std::vector<float> sample_column_values(int16_t sample, int16_t column) {
    std::vector<float> values;
    for (int row = 0; row <= max_row_used; ++row)
        if (sample_members[sample][row] && holds_number(row, column)) values.push_back(cell_number(row, column));
    return values;
}

std::vector<int> complete_member_rows(int16_t sample, const std::vector<int16_t>& columns) {
    std::vector<int> rows;
    for (int row = 0; row <= max_row_used; ++row) {
        if (!sample_members[sample][row]) continue;
        bool complete = true;
        for (int16_t column : columns) complete = complete && holds_number(row, column);
        if (complete) rows.push_back(row);
    }
    return rows;
}

float cell_number(int row, int16_t column) { return cell_slot(row, column)->value; }

double p_upper_bound(double p, int decimals) {
    // A tail that the approximations return as 0 is still positive: the
    // smallest bound the format holds is the true one.
    if (!(p > 0)) return std::pow(10.0, -decimals);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, p);
    double bound = std::strtod(text, nullptr);
    // Compared as float32, the precision the probabilities are kept in; in
    // double below its range, where a tiny p is kept in double.
    const bool below = p >= FLT_MIN ? static_cast<float>(bound) < static_cast<float>(p) : bound < p;
    if (below) bound += std::pow(10.0, -decimals);
    return bound;
}

double p_upper_bound_significant(double p, int digits) {
    if (!(p > 0)) return 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, p);
    double bound = std::strtod(text, nullptr);
    // As float32 where p is one (so 0.05f stays 0.05); in double below.
    const bool below = p >= FLT_MIN ? static_cast<float>(bound) < static_cast<float>(p) : bound < p;
    if (below) bound += std::pow(10.0, std::floor(std::log10(bound)) - (digits - 1));
    return bound;
}

double without_negative_zero(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value));
    return std::strtod(text, nullptr) == 0.0 ? 0.0 : value;
}

std::string fit_g(double value, int width, int digits) {
    if (value == 0) value = 0;  // -0 prints as "-0"
    char text[32];
    for (;; --digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (digits == 1 || static_cast<int>(std::strlen(text)) <= width) return text;
    }
}

void beep_if_below(double p, double threshold) {
    if (p < threshold) beep();
}

