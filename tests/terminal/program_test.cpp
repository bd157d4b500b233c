// The real programs in a pseudo-terminal of 100x30, read back through a
// terminal emulator: the start screen, the menu bar's colours, a code-page
// glyph, growing a small terminal, the break keys, and every way out
// leaving the terminal as it was.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/terminal/vterm_screen.h"

namespace {

const std::string KEY_HELP = "Keys: <Enter> <Esc> Arrow-keys <Del> or mouse. <F1> for help.";

std::string program_path(int edition) {
    return std::string(BRIVANE_BINARY_DIR) + "/brivane" + std::to_string(edition);
}

winsize window_size(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    return size;
}

// One run of a program with its own pseudo-terminal and working directory.
class ProgramRun {
public:
    ProgramRun(const std::string& program, int rows, int columns) : screen_(rows, columns) {
        char directory_template[] = "/tmp/brivane-pty-XXXXXX";
        directory_ = mkdtemp(directory_template);
        winsize size = window_size(rows, columns);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(directory_.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            unsetenv("LINES");
            unsetenv("COLUMNS");
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        reader_ = std::make_unique<MasterReader>(master_);
    }
    ~ProgramRun() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        reader_.reset();
        if (master_ >= 0) close(master_);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return pid_ > 0; }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    bool shows(const std::function<bool()>& condition) { return wait_until(*reader_, screen_, condition); }
    // For the first key of a run: the start screen empties the type-ahead
    // after it is drawn, so a key typed at once may be dropped; Up does
    // nothing on the menu bar, so sending it again is harmless.
    bool press_up_until(const std::function<bool()>& condition) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            type("\x1bOA");
            if (wait_until(*reader_, screen_, condition, std::chrono::milliseconds(500))) return true;
        }
        return false;
    }
    bool row_starts_with(int row, const std::string& text) { return screen_.row_text(row).rfind(text, 0) == 0; }
    bool row_holds(int row, const std::string& text) {
        return screen_.row_text(row).find(text) != std::string::npos;
    }
    void resize(int rows, int columns) {
        winsize size = window_size(rows, columns);
        screen_.resize(rows, columns);
        ioctl(master_, TIOCSWINSZ, &size);  // the program gets SIGWINCH
    }
    // The wait status once the program has ended, fed output meanwhile.
    std::optional<int> wait_for_end(std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!status_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            screen_.feed(reader_->take());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (status_) shows([&] { return reader_->closed(); });
        return status_;
    }
    bool running() {
        int status = 0;
        if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return !status_;
    }
    void send_signal(int signal_number) { kill(pid_, signal_number); }
    VtermScreen& screen() { return screen_; }

private:
    VtermScreen screen_;
    std::string directory_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::optional<int> status_;
    std::unique_ptr<MasterReader> reader_;
};

bool shows_start_screen(ProgramRun& run, int columns, int rows) {
    std::string size_line = "(" + std::to_string(columns) + " columns * " + std::to_string(rows) + " rows)";
    return run.shows([&] { return run.row_starts_with(0, KEY_HELP) && run.row_starts_with(24, " " + size_line); });
}

TEST(Program, StartScreenMenuColoursGlyphAndExit) {
    ProgramRun run(program_path(20), 30, 100);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(shows_start_screen(run, 20, 750)) << run.screen().row_text(0) << "\n" << run.screen().row_text(24);
    VtermScreen& screen = run.screen();
    EXPECT_TRUE(screen.alternate_screen());
    EXPECT_FALSE(screen.cursor_visible());
    // The 80x25 screen stands at the top left; the rest stays blank.
    EXPECT_EQ(screen.row_text(0).substr(80), std::string(20, ' '));
    for (int row = 25; row < 30; ++row) EXPECT_EQ(screen.row_text(row), std::string(100, ' ')) << row;

    ASSERT_TRUE(run.press_up_until([&] { return run.row_starts_with(2, "  File   Data   Sample "); }))
        << screen.row_text(2);
    // 0x1E yellow on blue, its letter in 0x1B light cyan on blue, the gap
    // of the bar in 0x13, the highlighted " Data " in 0x5E yellow on magenta.
    EXPECT_EQ(screen.foreground(2, 3), 11);
    EXPECT_EQ(screen.background(2, 3), 4);
    EXPECT_EQ(screen.foreground(2, 2), 14);
    EXPECT_EQ(screen.background(2, 2), 4);
    EXPECT_EQ(screen.foreground(2, 7), 6);
    EXPECT_EQ(screen.background(2, 7), 4);
    for (int column = 8; column <= 13; ++column) {
        EXPECT_EQ(screen.foreground(2, column), 11) << column;
        EXPECT_EQ(screen.background(2, column), 5) << column;
    }

    run.type("P");
    ASSERT_TRUE(run.shows([&] { return run.row_holds(9, " unpaired 2x2 table (Fisher, X\u00B2-test) [Direct input]"); }))
        << screen.row_text(9);
    // Byte 0xFD is one cell showing U+00B2, and the columns after it hold.
    int x_column = -1;
    for (int c = 0; c + 1 < 100 && x_column < 0; ++c)
        if (screen.code_point(9, c) == U'X' && screen.code_point(9, c + 1) == 0xB2) x_column = c;
    EXPECT_EQ(x_column, 26 + 29);
    EXPECT_EQ(screen.code_point(9, 78), U'\u2502');  // the right border

    run.type("\x1b");
    ASSERT_TRUE(run.shows([&] { return !run.row_holds(9, "unpaired"); }));
    run.type("E");
    ASSERT_TRUE(run.shows([&] { return run.row_holds(5, "EXIT to DOS"); })) << screen.row_text(5);
    run.type("\r");
    std::optional<int> status = run.wait_for_end();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_FALSE(screen.alternate_screen());
    EXPECT_TRUE(screen.cursor_visible());
}

TEST(Program, EveryEditionNamesItsShape) {
    const int editions[][2] = {{20, 750}, {40, 375}, {60, 250}, {100, 150}};
    for (const auto& [columns, rows] : editions) {
        ProgramRun run(program_path(columns), 30, 100);
        ASSERT_TRUE(run.started());
        EXPECT_TRUE(shows_start_screen(run, columns, rows)) << columns << ": " << run.screen().row_text(24);
    }
}

TEST(Program, BreakKeysAreOrdinaryKeys) {
    ProgramRun run(program_path(20), 30, 100);
    ASSERT_TRUE(shows_start_screen(run, 20, 750));
    run.type("\x03\x1a\x1c");  // Ctrl-C, Ctrl-Z, Ctrl-backslash
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(run.running());
    EXPECT_TRUE(run.press_up_until([&] { return run.row_starts_with(2, "  File   Data "); }))
        << run.screen().row_text(2);
}

// In the editor an extended key ends the entry as Enter does, whatever key
// it is (F5, Ctrl-Up, Insert), and a malformed number rings the bell.
TEST(Program, ExtendedKeysEndTheEditorsEntry) {
    ProgramRun run(program_path(20), 30, 100);
    ASSERT_TRUE(shows_start_screen(run, 20, 750));
    ASSERT_TRUE(run.press_up_until([&] { return run.row_starts_with(2, "  File   Data "); }));
    run.type("DD");
    // View row i stands on screen row 13 + i, its first cell behind the
    // line after the row number.
    auto first_cell_shows = [&](int view_row, const std::string& text) {
        return run.shows([&] { return run.row_holds(13 + view_row, "\u2502" + text + " "); });
    };
    ASSERT_TRUE(run.shows([&] { return run.row_holds(13, "   1"); })) << run.screen().row_text(13);
    run.type("12\x1b[15~");
    EXPECT_TRUE(first_cell_shows(0, "12")) << run.screen().row_text(13);
    run.type("\x1bOB" "3\x1b[1;5A");
    EXPECT_TRUE(first_cell_shows(1, "3")) << run.screen().row_text(14);
    run.type("\x1bOB" "4\x1b[2~");
    EXPECT_TRUE(first_cell_shows(2, "4")) << run.screen().row_text(15);
    run.type("\x1bOB" "1.2.3\r");
    EXPECT_TRUE(run.shows([&] { return run.screen().bells() == 1; }));
    EXPECT_TRUE(first_cell_shows(3, "            ")) << run.screen().row_text(16);
}

TEST(Program, SmallTerminalWaitsUntilItGrows) {
    ProgramRun run(program_path(20), 20, 60);
    ASSERT_TRUE(run.shows([&] { return run.row_holds(0, "80 x 25"); })) << run.screen().row_text(0);
    run.resize(30, 100);
    EXPECT_TRUE(shows_start_screen(run, 20, 750)) << run.screen().row_text(0);
}

TEST(Program, TerminationSignalsRestoreTheTerminal) {
    for (int signal_number : {SIGTERM, SIGHUP}) {
        ProgramRun run(program_path(20), 30, 100);
        ASSERT_TRUE(shows_start_screen(run, 20, 750));
        ASSERT_TRUE(run.screen().alternate_screen());
        run.send_signal(signal_number);
        std::optional<int> status = run.wait_for_end();
        ASSERT_TRUE(status.has_value()) << signal_number;
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number) << signal_number;
        EXPECT_FALSE(run.screen().alternate_screen()) << signal_number;
        EXPECT_TRUE(run.screen().cursor_visible()) << signal_number;
    }
}

}  // namespace
