// Runs the whole program on the headless backend with a key script.
#pragma once

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/startup.h"
#include "tests/screen_capture.h"
#include "worksheet/worksheet.h"

// What run_program gives when the program was still waiting for a key.
constexpr int STILL_RUNNING = -1;

// The program allocates its own grid: drop one a previous test left.
inline void drop_worksheet() {
    if (cell_grid == nullptr) return;
    clear_worksheet();
    release_cell_grid();
}

// The exit status, or STILL_RUNNING when the script ran out first (the
// screen then shows where the program waited).
inline int run_program(const std::vector<int>& keys) {
    drop_worksheet();
    headless_start();
    headless_keys(keys);
    try {
        brivane_main();
    } catch (const ProcessTerminated& end) {
        return end.status;
    } catch (const KeyScriptExhausted&) {
    }
    return STILL_RUNNING;
}

// count screen bytes from (row, column), as stored.
inline std::string screen_bytes(int row, int column, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(screen_char(row, column + i));
    return bytes;
}
