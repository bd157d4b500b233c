// The worksheet a procedure's benchmark fills, every row of the edition,
// and its window run once an iteration over a key script.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "shell/prompts.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

// An empty worksheet and samples without members.
inline void start_bench_worksheet() {
    if (cell_grid == nullptr) allocate_cell_grid();
    bind_name_tables();
    clear_worksheet();
    std::memset(sample_members, 0, sizeof sample_members);
    std::memset(sample_size, 0, sizeof sample_size);
}

inline void put_bench_number(int row, int column, float value) {
    Cell* cell = alloc_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    cell->kind = CELL_NUMBER;
    cell->value = value;
}

inline void put_bench_text(int row, int column, const char* text) {
    Cell* cell = alloc_cell(static_cast<int16_t>(row), static_cast<int16_t>(column));
    cell->kind = CELL_TEXT;
    std::strncpy(cell->text, text, CELL_TEXT_MAX);
    cell->text[CELL_TEXT_MAX] = '\0';
}

inline void add_bench_member(int sample, int row) {
    sample_members[sample][row] = '*';
    ++sample_size[sample];
}

// Runs the procedure's handler once an iteration from a fresh screen, with
// sample 0 and column 0 current, over keys; a handler that asks for more
// keys or leaves some ends the benchmark with an error that names what.
inline void run_window_each_iteration(benchmark::State& state, void (*handler)(), const std::vector<int>& keys,
                                      const std::string& what) {
    for (auto _ : state) {
        headless_start();
        current_sample = 0;
        current_column = 0;
        headless_keys(keys);
        try {
            handler();
        } catch (const KeyScriptExhausted&) {
            state.SkipWithError((what + " asked for more keys than the script holds").c_str());
            break;
        }
        if (headless_keys_left() != 0) {
            state.SkipWithError((what + " asked for fewer keys than the script holds").c_str());
            break;
        }
    }
}
