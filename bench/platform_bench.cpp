// The platform layer: what the terminal backend writes to the terminal for a
// full repaint, for a one-cell change and for a cursor move in the editor,
// and how long the kit takes to draw a screen full of windows.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/terminal.h"
#include "shell/editor.h"
#include "shell/handlers.h"
#include "worksheet/worksheet.h"

namespace {

// A pseudo-terminal whose master side is drained and counted on a thread of
// its own, with the terminal backend on the slave side.
class CountedTerminal {
public:
    explicit CountedTerminal(const char* term_type = "xterm-256color") {
        winsize size{};
        size.ws_row = 30;
        size.ws_col = 100;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        output_ = fdopen(dup(slave_), "w");
        input_ = fdopen(dup(slave_), "r");
        drain_ = std::thread([this] { run(); });
        backend_ = open_terminal_backend(output_, input_, term_type);
    }
    ~CountedTerminal() {
        backend_.reset();
        stop_ = true;
        if (drain_.joinable()) drain_.join();
        if (output_) std::fclose(output_);
        if (input_) std::fclose(input_);
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    CountedTerminal(const CountedTerminal&) = delete;
    CountedTerminal& operator=(const CountedTerminal&) = delete;

    Backend* backend() { return backend_.get(); }
    // Bytes that reached the terminal so far, once the writing has settled.
    long settled_bytes() {
        long seen = -1;
        while (seen != bytes_) {
            seen = bytes_;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return seen;
    }

private:
    void run() {
        char chunk[8192];
        while (!stop_) {
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0) continue;
            ssize_t n = read(master_, chunk, sizeof chunk);
            if (n <= 0) return;
            bytes_ += n;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    FILE* output_ = nullptr;
    FILE* input_ = nullptr;
    std::atomic<long> bytes_{0};
    std::atomic<bool> stop_{false};
    std::thread drain_;
    std::unique_ptr<Backend> backend_;
};

// A busy screen: every cell another byte and attribute than its neighbours,
// shifted by phase so that two phases differ in every cell.
ScreenBuffer busy_screen(int phase) {
    ScreenBuffer screen;
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int column = 0; column < SCREEN_COLS; ++column)
            screen.cells[row][column] = {static_cast<unsigned char>(0x21 + (row * 3 + column + phase) % 0xDE),
                                         static_cast<unsigned char>((row + column / 8 + phase) % 0x80)};
    screen.cursor_visible = false;
    return screen;
}

void BM_TerminalFullRepaint(benchmark::State& state) {
    CountedTerminal terminal;
    if (terminal.backend() == nullptr) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const ScreenBuffer screens[2] = {busy_screen(0), busy_screen(1)};
    terminal.backend()->present(screens[1]);
    long before = terminal.settled_bytes();
    long presents = 0;
    for (auto _ : state) terminal.backend()->present(screens[++presents % 2]);
    state.counters["bytes_per_repaint"] =
        static_cast<double>(terminal.settled_bytes() - before) / static_cast<double>(presents);
}
BENCHMARK(BM_TerminalFullRepaint);

void BM_TerminalOneCellChange(benchmark::State& state) {
    CountedTerminal terminal;
    if (terminal.backend() == nullptr) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    ScreenBuffer screen = busy_screen(0);
    terminal.backend()->present(screen);
    long before = terminal.settled_bytes();
    long presents = 0;
    for (auto _ : state) {
        screen.cells[12][40].ch = ++presents % 2 ? 0xFD : 'x';
        terminal.backend()->present(screen);
    }
    state.counters["bytes_per_change"] =
        static_cast<double>(terminal.settled_bytes() - before) / static_cast<double>(presents);
}
BENCHMARK(BM_TerminalOneCellChange);

// The headless backend, keeping every screen the kit presents.
class ScreenRecorder : public Backend {
public:
    explicit ScreenRecorder(Backend* headless) : headless_(headless) {}
    void present(const ScreenBuffer& screen) override { screens.push_back(screen); }
    int next_key() override { return headless_->next_key(); }
    void flush_type_ahead() override {}
    void beep() override {}
    void suspend() override {}
    void resume() override {}
    void shutdown() override {}
    std::vector<ScreenBuffer> screens;

private:
    Backend* headless_;
};

// The editor's screen as the user waits on the first cell of a worksheet of
// numbers, and after Down: the two cells recoloured and the content line.
// The cursor is hidden, as the program hides it from start-up on.
std::vector<ScreenBuffer> editor_cursor_screens() {
    headless_start();
    hide_cursor();
    if (cell_grid == nullptr) allocate_cell_grid();
    bind_name_tables();
    clear_worksheet();
    for (int16_t row = 0; row < 12; ++row)
        for (int16_t column = 0; column < 5; ++column) {
            Cell* cell = alloc_cell(row, column);
            cell->kind = CELL_NUMBER;
            cell->value = static_cast<float>(row * 10.25 + column);
        }
    ScreenRecorder recorder(current_backend());
    set_backend(&recorder);
    headless_keys({KEY_DOWN, KEY_ESC});
    edit_worksheet();
    headless_start();
    clear_worksheet();
    if (recorder.screens.size() < 2) return {};
    return {recorder.screens[0], recorder.screens[1]};
}

// Down and Up in turn in the editor, on a terminal of the type given: the
// mean, and the larger of the two moves (at most 80 bytes is the aim).
void BM_TerminalEditorCursorMove(benchmark::State& state, const char* term_type) {
    const std::vector<ScreenBuffer> screens = editor_cursor_screens();
    CountedTerminal terminal(term_type);
    if (terminal.backend() == nullptr || screens.size() != 2) {
        state.SkipWithError("no pseudo-terminal or no editor screens");
        return;
    }
    terminal.backend()->present(screens[0]);
    long before = terminal.settled_bytes();
    long most = 0;
    for (int move = 1; move <= 4; ++move) {
        terminal.backend()->present(screens[move % 2]);
        long after = terminal.settled_bytes();
        most = std::max(most, after - before);
        before = after;
    }
    long moves = 0;
    for (auto _ : state) terminal.backend()->present(screens[++moves % 2]);
    state.counters["bytes_per_move"] =
        static_cast<double>(terminal.settled_bytes() - before) / static_cast<double>(moves);
    state.counters["most_bytes_per_move"] = static_cast<double>(most);
}
BENCHMARK_CAPTURE(BM_TerminalEditorCursorMove, xterm_256color, "xterm-256color");
BENCHMARK_CAPTURE(BM_TerminalEditorCursorMove, xterm, "xterm");
BENCHMARK_CAPTURE(BM_TerminalEditorCursorMove, linux, "linux");
BENCHMARK_CAPTURE(BM_TerminalEditorCursorMove, screen_256color, "screen-256color");
BENCHMARK_CAPTURE(BM_TerminalEditorCursorMove, tmux_256color, "tmux-256color");
BENCHMARK_CAPTURE(BM_TerminalEditorCursorMove, rxvt_unicode_256color, "rxvt-unicode-256color");
BENCHMARK_CAPTURE(BM_TerminalEditorCursorMove, vt100, "vt100");

// Twelve overlapping bordered windows with titles and text, then closed
// again, on the headless backend.
void BM_KitScreenOfWindows(benchmark::State& state) {
    headless_start();
    for (auto _ : state) {
        for (int w = 0; w < 12; ++w) {
            open_window(w, w * 2, w + 12, w * 2 + 50, w % 2 ? BOX_DOUBLE : BOX_SINGLE, 0x17, 0x1E);
            set_window_title(" Results ", 2, 0x1E);
            for (int line = 0; line < 11; ++line) write_text("p < 0.0500  median 12.5  n = 750 \xFA\xFD\n");
        }
        while (window_count() > 0) close_window();
    }
}
BENCHMARK(BM_KitScreenOfWindows);

}  // namespace
