// Reading back a direct-input procedure's window (screen rows 4..24,
// columns 1..78) on the headless backend, and building the rows a test
// expects from texts placed at window columns.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/screen_capture.h"

constexpr int WINDOW_INTERIOR_ROWS = 19;

// Interior row of the window as code-page bytes, trailing blanks dropped.
inline std::string window_line(const ScreenSnapshot& screen, int row) {
    std::string line = screen.chars[row + 5].substr(2, 76);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

inline std::vector<std::string> window_lines(const ScreenSnapshot& screen) {
    std::vector<std::string> lines;
    for (int row = 0; row < WINDOW_INTERIOR_ROWS; ++row) lines.push_back(window_line(screen, row));
    return lines;
}

// A row made of texts at window columns, blanks between.
inline std::string placed(const std::vector<std::pair<int, std::string>>& texts) {
    std::string line;
    for (const auto& [column, text] : texts) {
        if (line.size() < static_cast<size_t>(column)) line.resize(column, ' ');
        line.replace(column, text.size(), text);
    }
    return line;
}

// The interior of a window waiting at its '>' mark: the given rows, blank
// rows, and the mark in column 73 of row 18.
inline std::vector<std::string> paused_window(std::vector<std::string> rows) {
    rows.resize(WINDOW_INTERIOR_ROWS - 1);
    rows.push_back(std::string(73, ' ') + ">");
    return rows;
}
