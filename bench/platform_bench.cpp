// The platform layer: what the terminal backend writes to the terminal for a
// full repaint and for a one-cell change, and how long the kit takes to draw
// a screen full of windows.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/terminal.h"

namespace {

// A pseudo-terminal whose master side is drained and counted on a thread of
// its own, with the terminal backend on the slave side.
class CountedTerminal {
public:
    CountedTerminal() {
        winsize size{};
        size.ws_row = 30;
        size.ws_col = 100;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        output_ = fdopen(dup(slave_), "w");
        input_ = fdopen(dup(slave_), "r");
        drain_ = std::thread([this] { run(); });
        backend_ = open_terminal_backend(output_, input_, "xterm-256color");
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
