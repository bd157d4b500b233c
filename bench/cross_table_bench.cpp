// The two-way cross table over a full column of the edition's rows: the
// computation alone, the handler in its window, and R's table + chisq.test
// on the same texts.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/bench_worksheet.h"
#include "bench/r_reference.h"
#include "platform/kit.h"
#include "stats/cross_table.h"
#include "stats/cross_table_window.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int ROW_CLASSES = 6;
constexpr int COLUMN_CLASSES = 4;
const char* const ROW_NAMES[ROW_CLASSES] = {"AGE1", "AGE2", "AGE3", "AGE4", "AGE5", "AGE6"};
const char* const COLUMN_NAMES[COLUMN_CLASSES] = {"NONE", "MILD", "SOME", "SEVERE"};

// The class of each of MAX_ROWS rows in both variables, the column class
// leaning on the row class so that the test has something to find.
struct Classes {
    std::vector<int> rows;
    std::vector<int> columns;
};

Classes random_classes() {
    std::mt19937 random(16);
    std::uniform_int_distribution<int> row_class(0, ROW_CLASSES - 1);
    std::uniform_int_distribution<int> noise(0, 2);
    Classes c;
    for (int i = 0; i < MAX_ROWS; ++i) {
        const int k = row_class(random);
        c.rows.push_back(k);
        c.columns.push_back((k / 2 + noise(random)) % COLUMN_CLASSES);
    }
    return c;
}

std::vector<RowText> texts_of(const std::vector<int>& classes, const char* const* names) {
    std::vector<RowText> texts;
    for (int c : classes) texts.push_back(names[c]);
    return texts;
}

// The same texts in columns 0 and 1 of the worksheet, every row in sample 0.
void fill_worksheet(const Classes& c) {
    start_bench_worksheet();
    for (int row = 0; row < MAX_ROWS; ++row) {
        put_bench_text(row, 0, ROW_NAMES[c.rows[row]]);
        put_bench_text(row, 1, COLUMN_NAMES[c.columns[row]]);
        add_bench_member(0, row);
    }
}

double checksum(const TwoWayTable& table) { return table.n + (table.test ? table.test->x2 : 0.0f); }

void BM_CrossTableTwoWayFullColumn(benchmark::State& state) {
    const Classes c = random_classes();
    const std::vector<RowText> rows = texts_of(c.rows, ROW_NAMES);
    const std::vector<RowText> columns = texts_of(c.columns, COLUMN_NAMES);
    for (auto _ : state) benchmark::DoNotOptimize(checksum(count_two_way(rows, columns)));
    state.counters["rows"] = MAX_ROWS;
}
BENCHMARK(BM_CrossTableTwoWayFullColumn)->Unit(benchmark::kMicrosecond);

// The sample, the two columns, the closing pause.
const std::vector<int> HANDLER_KEYS = {KEY_HOME, KEY_ENTER, KEY_HOME, KEY_ENTER,
                                       KEY_HOME, KEY_DOWN, KEY_ENTER, KEY_ENTER};

void BM_CrossTableHandlerFullColumn(benchmark::State& state) {
    fill_worksheet(random_classes());
    run_window_each_iteration(state, run_cross_table, HANDLER_KEYS, "the table");
    clear_worksheet();
}
BENCHMARK(BM_CrossTableHandlerFullColumn)->Unit(benchmark::kMicrosecond);

std::string r_labels(const char* const* names, int count) {
    std::string text = "c(";
    for (int i = 0; i < count; ++i) text += std::string(i == 0 ? "'" : ",'") + names[i] + "'";
    return text + ")";
}

void BM_CrossTableVersusR(benchmark::State& state) {
    const Classes c = random_classes();
    const std::vector<RowText> rows = texts_of(c.rows, ROW_NAMES);
    const std::vector<RowText> columns = texts_of(c.columns, COLUMN_NAMES);
    const auto ours = [&] { benchmark::DoNotOptimize(checksum(count_two_way(rows, columns))); };
    const std::string setup =
        "x <- " + r_labels(ROW_NAMES, ROW_CLASSES) + "[" + r_vector(c.rows) + " + 1]\n" +
        "y <- " + r_labels(COLUMN_NAMES, COLUMN_CLASSES) + "[" + r_vector(c.columns) + " + 1]";
    for (auto _ : state)
        print_r_ratio("cross table 6 x 4, full column", ours, setup,
                      "chisq.test(table(x, y), correct = TRUE)");
}
BENCHMARK(BM_CrossTableVersusR)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
