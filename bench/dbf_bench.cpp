// Load and save of a full worksheet (every one of its 15000 cells used).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/r_reference.h"
#include "platform/headless.h"
#include "worksheet/dbf.h"
#include "worksheet/worksheet.h"

namespace {

// Even columns hold numbers, odd columns texts of up to six characters; the
// columns have ASCII names, which R takes in any locale.
void fill_worksheet() {
    headless_start();
    if (cell_grid == nullptr) allocate_cell_grid();
    bind_name_tables();
    clear_worksheet();
    for (int c = 0; c < MAX_COLS; ++c) std::snprintf(column_names[c], COLUMN_NAME_MAX + 1, "C%d", c + 1);
    for (int r = 0; r < MAX_ROWS; ++r)
        for (int c = 0; c < MAX_COLS; ++c) {
            Cell* cell = alloc_cell(static_cast<int16_t>(r), static_cast<int16_t>(c));
            if (c % 2 == 0) {
                cell->kind = CELL_NUMBER;
                cell->value = static_cast<float>(r * 7 + c) * 0.125f;
            } else {
                cell->kind = CELL_TEXT;
                std::snprintf(cell->text, sizeof cell->text, "T%d", (r * 31 + c) % 99999);
            }
        }
    update_extent();
}

std::string bench_path() { return "/tmp/brivane-bench-" + std::to_string(getpid()) + ".DBF"; }

void BM_SaveFullWorksheet(benchmark::State& state) {
    fill_worksheet();
    std::snprintf(current_file_path, sizeof current_file_path, "%s", bench_path().c_str());
    for (auto _ : state) benchmark::DoNotOptimize(write_dbf_file());
    std::remove(bench_path().c_str());
    std::remove((bench_path().substr(0, bench_path().size() - 4) + ".BAK").c_str());
}
BENCHMARK(BM_SaveFullWorksheet)->Unit(benchmark::kMillisecond);

void BM_LoadFullWorksheet(benchmark::State& state) {
    fill_worksheet();
    std::snprintf(current_file_path, sizeof current_file_path, "%s", bench_path().c_str());
    write_dbf_file();
    for (auto _ : state) {
        clear_worksheet();
        benchmark::DoNotOptimize(read_dbf_file());
    }
    std::remove(bench_path().c_str());
}
BENCHMARK(BM_LoadFullWorksheet)->Unit(benchmark::kMillisecond);

// The same full file read by R's foreign::read.dbf, which keeps texts as
// they are (as.is = TRUE), as the worksheet does.
void BM_LoadFullWorksheetAgainstR(benchmark::State& state) {
    fill_worksheet();
    const std::string path = bench_path();
    std::snprintf(current_file_path, sizeof current_file_path, "%s", path.c_str());
    write_dbf_file();
    for (auto _ : state) {
        const auto ours = [] {
            clear_worksheet();
            benchmark::DoNotOptimize(read_dbf_file());
        };
        print_r_ratio("dBASE load of a full worksheet", ours,
                      "suppressMessages(library(foreign)); path <- '" + path + "'",
                      "read.dbf(path, as.is = TRUE)");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadFullWorksheetAgainstR)->Iterations(1);

}  // namespace
