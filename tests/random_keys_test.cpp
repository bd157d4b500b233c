// Random keystrokes through the whole program on the headless backend.  Each
// script starts from a loaded worksheet with two samples, goes on with keys
// and mouse events drawn from a weighted alphabet, and ends with a run of
// Esc keys; at the menu bar the keys that would choose Exit are passed over.
// Whatever the keys, the program must not crash, raise a sanitizer report,
// stop reading keys, or fail; when the script runs out, the Esc keys must
// have brought it back to the menu bar alone, and the worksheet's tables
// must still hold together.
//
// Every script runs in a child process shut into a scratch directory
// (chroot), so that no Load, Save or file picker reaches the host's files
// and the directories seen are the same on every machine.  A failing script
// is cut down to a short one that fails the same way, and both are printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "shell/editor.h"
#include "shell/prompts.h"
#include "tests/program_session.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/dbf.h"
#include "worksheet/samples.h"

namespace {

namespace fs = std::filesystem;

constexpr int SEED_COUNT = 40;
constexpr int KEYS_PER_SCRIPT = 2000;
constexpr int ESC_TAIL = 40;
// A script reads its keys well inside a second; far beyond that the program
// is looping without asking for one.
constexpr unsigned RUN_SECONDS = 20;
constexpr unsigned SHRINK_RUN_SECONDS = 3;

// Child exit codes besides 0.
constexpr int NOT_BACK_AT_THE_BAR = 2;
constexpr int UNCAUGHT_EXCEPTION = 3;
constexpr int PROGRAM_FAILED = 4;
constexpr int NO_SANDBOX = 77;
constexpr int BROKEN_STATE = 10;  // + the index of the rule broken

// ---- the scratch directory --------------------------------------------------

// Writes the worksheet built so far as path; a key for the warning on a
// mixed column.
void save_fixture(const fs::path& path) {
    headless_keys({KEY_ENTER});
    update_extent();
    std::snprintf(current_file_path, sizeof current_file_path, "%s", path.c_str());
    ASSERT_STREQ(write_dbf_file(), DBF_FILE_SAVED) << path;
}

// MONKEY.DBF: a number column, a label column, a column with gaps and a
// stray text, and a time column; SUB/ holds two more files, one named in
// lower case, and a file the mask leaves out.
void make_scratch_files(const fs::path& scratch) {
    start_empty_worksheet();
    const char* labels[] = {"A", "B", "C", "B"};
    for (int row = 0; row < 24; ++row) {
        put_number(row, 0, static_cast<float>(row * 1.5 + (row % 5)));
        put_text(row, 1, labels[row % 4]);
        if (row % 3 != 0) put_number(row, 2, static_cast<float>(100 - row * row));
        put_number(row, 3, static_cast<float>(row % 7 + 1));
    }
    put_text(7, 2, "X");
    name_column(0, "VALUE");
    name_column(1, "GROUP");
    name_column(2, "GAPS");
    name_column(3, "TIME");
    save_fixture(scratch / "MONKEY.DBF");

    fs::create_directory(scratch / "SUB");
    clear_worksheet();
    bind_name_tables();
    put_number(0, 0, 1);
    put_number(1, 0, 2);
    put_text(0, 1, "ONE");
    save_fixture(scratch / "SUB" / "OTHER.DBF");
    fs::copy_file(scratch / "MONKEY.DBF", scratch / "SUB" / "small.dbf");
    std::FILE* notes = std::fopen((scratch / "SUB" / "notes.txt").c_str(), "w");
    ASSERT_NE(notes, nullptr);
    std::fputs("not a table\n", notes);
    std::fclose(notes);
    drop_worksheet();
}

class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/brivane-keys-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
    }
    ~ScratchDirectory() {
        if (path_.empty()) return;
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// ---- the key scripts ----------------------------------------------------------

// In the sample window, on a Column field: column 0 with an include
// operator and a typed value.
KeyScript numeric_condition(int op, const std::string& value) {
    return KeyScript{KEY_ENTER}.choose_entry(0).press(KEY_RIGHT).press(KEY_ENTER).choose_entry(op)
        .enter_text(value);
}

// Past the start screen, File > Load of MONKEY.DBF (the picker opens on the
// first file), then " Sample ": 1·sample VALUE < 15, 2·sample VALUE >= 15.
KeyScript fixture_keys() {
    return KeyScript{KEY_ENTER}.type("FL").press(KEY_ENTER, 2).type("S").press(KEY_DOWN)
        .then(numeric_condition(OP_BELOW, "15"))
        .press(KEY_UP).press(KEY_ENTER).choose_entry(1).press(KEY_DOWN)
        .then(numeric_condition(OP_ABOVE_OR_EQUAL, "15"))
        .press(KEY_ESC);
}

// The random part.  Only rng's raw output is used, so that a seed gives the
// same keys with every standard library.
std::vector<int> random_keys(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto below = [&rng](unsigned n) { return static_cast<int>(rng() % n); };
    const int named[] = {KEY_UP,  KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_HOME,
                         KEY_END, KEY_PGUP, KEY_PGDN, KEY_DEL,   KEY_BACKSPACE,
                         KEY_TAB, KEY_F1,   KEY_ALT_P};
    const char punctuation[] = " .,-+'\"/\\:;*?!()<>=_%&#@[]{}|~^$`";
    std::vector<int> keys;
    keys.reserve(static_cast<std::size_t>(count));
    while (static_cast<int>(keys.size()) < count) {
        const int pick = below(100);
        int k;
        if (pick < 28) {
            // Arrows four times as often as the rest of the named keys.
            const int i = below(17);
            k = i < 16 ? named[i / 4] : named[4 + below(9)];
        } else if (pick < 40) {
            k = KEY_ENTER;
        } else if (pick < 46) {
            k = KEY_ESC;
        } else if (pick < 66) {
            k = key_for_char(static_cast<unsigned char>((below(2) ? 'A' : 'a') + below(26)));
        } else if (pick < 78) {
            k = key_for_char(static_cast<unsigned char>('0' + below(10)));
        } else if (pick < 84) {
            k = key_for_char(static_cast<unsigned char>(punctuation[below(sizeof punctuation - 1)]));
        } else if (pick < 87) {
            k = key_for_char(static_cast<unsigned char>(0x80 + below(0x80)));
        } else if (pick < 89) {
            k = key_for_char(static_cast<unsigned char>(below(0x20)));
        } else if (pick < 96) {
            k = mouse_event(MOUSE_LEFT, below(SCREEN_ROWS), below(SCREEN_COLS));
        } else if (pick < 98) {
            k = mouse_event(MOUSE_RIGHT, below(SCREEN_ROWS), below(SCREEN_COLS));
        } else {
            k = mouse_event(below(2) ? MOUSE_WHEEL_UP : MOUSE_WHEEL_DOWN, below(SCREEN_ROWS),
                            below(SCREEN_COLS));
        }
        keys.push_back(k);
    }
    return keys;
}

// Where the random keys begin: at the menu bar; in the n-sample test's
// column list; or at the group dot plot of VALUE by the two samples, so
// that the chart and the keys after it get their share.
std::vector<int> script_for_seed(unsigned seed) {
    KeyScript keys = fixture_keys();
    if (seed % 3 != 0) keys.type("QK");
    if (seed % 3 == 2) {
        keys.choose_entry(0).choose_entry(0).choose_entry(1).press(KEY_ESC);
        // No median of differences, the pause, and Yes at " Show graph ".
        keys.press(KEY_ENTER, 2).type("Y");
    }
    keys.then(random_keys(seed, KEYS_PER_SCRIPT));
    keys.press(KEY_ESC, ESC_TAIL);
    return keys;
}

// A key word as it would be written in a test.
std::string key_source(int k) {
    struct Named {
        int key;
        const char* name;
    };
    static const Named NAMES[] = {
        {KEY_ESC, "KEY_ESC"},       {KEY_ENTER, "KEY_ENTER"}, {KEY_BACKSPACE, "KEY_BACKSPACE"},
        {KEY_TAB, "KEY_TAB"},       {KEY_F1, "KEY_F1"},       {KEY_ALT_P, "KEY_ALT_P"},
        {KEY_UP, "KEY_UP"},         {KEY_DOWN, "KEY_DOWN"},   {KEY_LEFT, "KEY_LEFT"},
        {KEY_RIGHT, "KEY_RIGHT"},   {KEY_HOME, "KEY_HOME"},   {KEY_END, "KEY_END"},
        {KEY_PGUP, "KEY_PGUP"},     {KEY_PGDN, "KEY_PGDN"},   {KEY_DEL, "KEY_DEL"}};
    for (const Named& named : NAMES)
        if (named.key == k) return named.name;
    char text[64];
    const int c = k & 0xFF;
    if (is_mouse_event(k)) {
        std::snprintf(text, sizeof text, "mouse_event(%d, %d, %d)", mouse_button(k), mouse_row(k),
                      mouse_column(k));
    } else if (c >= 0x20 && c < 0x7F && k == key_for_char(static_cast<unsigned char>(c))) {
        if (c == '\'' || c == '\\')
            std::snprintf(text, sizeof text, "key('\\%c')", c);
        else
            std::snprintf(text, sizeof text, "key('%c')", c);
    } else if (k == key_for_char(static_cast<unsigned char>(c))) {
        std::snprintf(text, sizeof text, "key_for_char(0x%02X)", c);
    } else {
        std::snprintf(text, sizeof text, "0x%04X", k);
    }
    return text;
}

std::string script_source(const std::vector<int>& keys) {
    std::string text = "{";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text += ", ";
        text += key_source(keys[i]);
    }
    return text + "}";
}

// ---- one run in a child process ---------------------------------------------

void write_file(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
    close(fd);
}

// Shuts the process into directory: as root directly, otherwise in a user
// namespace of its own where the user counts as root.
bool enter_sandbox(const char* directory) {
    if (chroot(directory) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (errno != EPERM || unshare(CLONE_NEWUSER) != 0) return false;
        write_file("/proc/self/setgroups", "deny");
        write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        if (chroot(directory) != 0) return false;
    }
    return chdir("/") == 0;
}

constexpr int BAR_ROW = 2;
constexpr int EXIT_COLUMN = 72;
constexpr int HIGHLIGHT = 0x5E;

// Keys of the menu bar that would reach Exit.  The scripts leave them out so
// that every one runs to its end instead of most leaving within a few
// hundred keys; Exit itself has its own tests.
bool reaches_exit(int k) {
    if (is_mouse_event(k))
        return mouse_button(k) == MOUSE_LEFT && mouse_row(k) == BAR_ROW &&
               mouse_column(k) >= EXIT_COLUMN;
    // The bar alone is open: no pull-down, dialog or box.
    if (window_count() != 1) return false;
    const int c = k & 0xFF;
    if (c == 'E' || c == 'e') return true;
    return k == KEY_ENTER && screen_attr(BAR_ROW, EXIT_COLUMN + 1) == HIGHLIGHT;
}

// The headless backend with the keys that reach Exit dropped; every key
// handed on is written to a pipe at once, so the parent has them even when
// the child dies.
class ScriptedBackend : public Backend {
public:
    ScriptedBackend(Backend* headless, int record_fd, bool keep_exit)
        : headless_(headless), record_fd_(record_fd), keep_exit_(keep_exit) {}
    void present(const ScreenBuffer& screen) override { headless_->present(screen); }
    int next_key() override {
        for (;;) {
            const int k = headless_->next_key();
            if (!keep_exit_ && reaches_exit(k)) continue;
            [[maybe_unused]] const ssize_t written = write(record_fd_, &k, sizeof k);
            return k;
        }
    }
    void flush_type_ahead() override { headless_->flush_type_ahead(); }
    void beep() override { headless_->beep(); }
    void suspend() override { headless_->suspend(); }
    void resume() override { headless_->resume(); }
    void shutdown() override { headless_->shutdown(); }
    int run_command(const std::string& command_line) override {
        return headless_->run_command(command_line);
    }
    int printer_port(int command, int byte) override { return headless_->printer_port(command, byte); }
    const char* end_printer_job() override { return headless_->end_printer_job(); }
    [[noreturn]] void end_process(int status) override { throw ProcessTerminated{status}; }
    bool start_graphics() override { return headless_->start_graphics(); }
    void stop_graphics() override { headless_->stop_graphics(); }

private:
    Backend* headless_;
    int record_fd_;
    bool keep_exit_;
};

bool text_fits(const char* text, std::size_t capacity) {
    return std::memchr(text, '\0', capacity) != nullptr;
}

bool cells_sound() {
    for (int i = 0; i < MAX_CELLS; ++i) {
        const Cell* cell = cell_grid[i];
        if (cell == nullptr) continue;
        if (cell->kind != CELL_NUMBER && cell->kind != CELL_TEXT) return false;
        if (cell->kind == CELL_TEXT && !text_fits(cell->text, CELL_TEXT_MAX + 1)) return false;
    }
    return true;
}

// Each name buffer is referred to exactly once, and holds a short name.
bool column_names_sound() {
    if (column_names[MAX_COLS] != nullptr) return false;
    bool seen[MAX_COLS] = {};
    for (int c = 0; c < MAX_COLS; ++c) {
        const std::ptrdiff_t buffer = column_names[c] - column_name_buffers[0];
        if (column_names[c] == nullptr || buffer % (COLUMN_NAME_MAX + 1) != 0) return false;
        const std::ptrdiff_t index = buffer / (COLUMN_NAME_MAX + 1);
        if (index < 0 || index >= MAX_COLS || seen[index]) return false;
        seen[index] = true;
        if (!text_fits(column_names[c], COLUMN_NAME_MAX + 1)) return false;
    }
    return true;
}

bool sample_sizes_sound() {
    for (int s = 0; s < SAMPLE_COUNT; ++s) {
        int members = 0;
        for (int r = 0; r < MAX_ROWS; ++r) members += sample_members[s][r] != 0;
        if (members != sample_size[s]) return false;
    }
    return true;
}

bool conditions_sound() {
    for (const auto& sample : sample_conditions)
        for (const SampleCondition& condition : sample) {
            if (condition.column < -1 || condition.column >= MAX_COLS) return false;
            for (const ConditionSide* side : {&condition.include, &condition.exclude})
                if (!text_fits(side->label, CELL_TEXT_MAX + 1) || side->op < OP_ALL ||
                    side->op > OP_NOT_EQUAL)
                    return false;
        }
    return true;
}

bool positions_sound() {
    auto within = [](int value, int limit) { return value >= 0 && value < limit; };
    return within(current_sample, SAMPLE_COUNT) && within(current_column, MAX_COLS) &&
           within(edit_row, MAX_ROWS) && within(edit_col, MAX_COLS) &&
           within(view_top_row, MAX_ROWS) && within(view_left_col, MAX_COLS) &&
           text_fits(current_file_path, sizeof current_file_path);
}

struct StateRule {
    const char* name;
    bool (*holds)();
};

const StateRule STATE_RULES[] = {
    {"a cell of an unknown kind or with an overlong text", cells_sound},
    {"the column name table lost or doubled a buffer, or a name is overlong",
     column_names_sound},
    {"a sample's size differs from its member flags", sample_sizes_sound},
    {"a sample condition with a column or operator out of range", conditions_sound},
    {"the current sample, column, editor cursor or file path out of range", positions_sound},
};

// The index of the first rule the worksheet state breaks, -1 when none.
int broken_rule() {
    for (std::size_t i = 0; i < std::size(STATE_RULES); ++i)
        if (!STATE_RULES[i].holds()) return static_cast<int>(i);
    return -1;
}

struct RunOptions {
    unsigned seconds;
    bool quiet;      // the child's output goes nowhere
    bool keep_exit;  // every key is handed on
};

int run_child(const char* directory, const std::vector<int>& keys, int record_fd,
              bool keep_exit) {
    if (!enter_sandbox(directory)) return NO_SANDBOX;
    drop_worksheet();
    headless_start();
    headless_keys(keys);
    ScriptedBackend backend(current_backend(), record_fd, keep_exit);
    set_backend(&backend);
    try {
        brivane_main();
    } catch (const ProcessTerminated& end) {
        return end.status == 0 ? 0 : PROGRAM_FAILED;
    } catch (const KeyScriptExhausted&) {
        // Without a key the program still waits at the start screen.
        if (!keys.empty() && window_count() != 1) return NOT_BACK_AT_THE_BAR;
        const int rule = broken_rule();
        return rule < 0 ? 0 : BROKEN_STATE + rule;
    } catch (...) {
        return UNCAUGHT_EXCEPTION;
    }
    return PROGRAM_FAILED;
}

std::string describe(int status) {
    if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) == SIGALRM) return "no key read for too long (a loop)";
        return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    }
    switch (WEXITSTATUS(status)) {
    case 0: return "";
    case NOT_BACK_AT_THE_BAR: return "the Esc keys did not bring the menu bar back alone";
    case UNCAUGHT_EXCEPTION: return "an exception left the program";
    case PROGRAM_FAILED: return "the program ended with a failure status";
    case NO_SANDBOX: return "no sandbox";
    default: break;
    }
    const int rule = WEXITSTATUS(status) - BROKEN_STATE;
    if (rule >= 0 && rule < static_cast<int>(std::size(STATE_RULES))) return STATE_RULES[rule].name;
    return "exit status " + std::to_string(WEXITSTATUS(status)) + " (sanitizer report?)";
}

// "" when the script ran through, otherwise what went wrong; delivered gets
// the keys the program read.
std::string run_script(const fs::path& directory, const std::vector<int>& keys,
                       const RunOptions& options, std::vector<int>* delivered = nullptr) {
    int record[2];
    if (pipe(record) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(record[0]);
        if (options.quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            dup2(null, STDOUT_FILENO);
        }
        alarm(options.seconds);
        _exit(run_child(directory.c_str(), keys, record[1], options.keep_exit));
    }
    close(record[1]);
    int k;
    while (read(record[0], &k, sizeof k) == static_cast<ssize_t>(sizeof k))
        if (delivered != nullptr) delivered->push_back(k);
    close(record[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return "lost the child process";
    return describe(status);
}

// Cuts keys down while the run still fails the same way: halves first, down
// to single keys.
std::vector<int> shrink(const fs::path& directory, std::vector<int> keys,
                        const std::string& failure) {
    const RunOptions options{SHRINK_RUN_SECONDS, true, true};
    for (std::size_t chunk = keys.size() / 2; chunk >= 1;) {
        bool cut = false;
        for (std::size_t start = 0; start < keys.size();) {
            std::vector<int> candidate(keys.begin(), keys.begin() + static_cast<long>(start));
            const std::size_t end = std::min(keys.size(), start + chunk);
            candidate.insert(candidate.end(), keys.begin() + static_cast<long>(end), keys.end());
            if (run_script(directory, candidate, options) == failure) {
                keys.swap(candidate);
                cut = true;
            } else {
                start += chunk;
            }
        }
        if (!cut) chunk /= 2;
    }
    return keys;
}

class RandomKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty()) << "no scratch directory";
        make_scratch_files(scratch_.path());
        if (run_script(scratch_.path(), {}, {RUN_SECONDS, true, true}) == "no sandbox")
            GTEST_SKIP() << "neither chroot nor a user namespace is allowed here";
    }
    ScratchDirectory scratch_;
};

// The fixture's keys themselves: loaded, two samples, back at the bar.
TEST_F(RandomKeys, FixtureKeysLoadTheFileAndDefineTwoSamples) {
    const std::string before = fs::current_path();
    ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
    const int status = run_program(fixture_keys());
    const int columns = classify_column(0);
    const int16_t sizes[] = {sample_size[0], sample_size[1]};
    const int windows = window_count();
    drop_worksheet();
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(status, STILL_RUNNING);
    EXPECT_EQ(columns, 24);
    EXPECT_EQ(sizes[0] + sizes[1], 24);
    EXPECT_GT(sizes[0], 0);
    EXPECT_GT(sizes[1], 0);
    EXPECT_EQ(windows, 1);
}

bool framebuffer_blank() {
    for (int y = 0; y <= get_max_y(); ++y)
        for (int x = 0; x <= get_max_x(); ++x)
            if (read_pixel(x, y) != 0) return false;
    return true;
}

// The third kind of script starts the random keys at the dot plot: here a
// key ends it (the script runs out at the bar, where no command holds
// memory) and the plot stays in the framebuffer.
TEST_F(RandomKeys, ChartScriptsStartAtTheDrawnPlot) {
    const std::string before = fs::current_path();
    ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
    std::vector<int> keys = script_for_seed(2);
    keys.resize(keys.size() - KEYS_PER_SCRIPT - ESC_TAIL);
    keys.push_back(key('x'));
    const unsigned long generation = graphics_generation();
    const int status = run_program(keys);
    const int windows = window_count();
    drop_worksheet();
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(status, STILL_RUNNING);
    EXPECT_EQ(windows, 1);
    EXPECT_GT(graphics_generation(), generation);
    EXPECT_FALSE(graphics_active());
    EXPECT_FALSE(framebuffer_blank());
}

// The check can fail: a script that stops in the file picker is caught, and
// cut down to a key past the start screen and the one that opens the File
// pull-down, where it still stops.
TEST_F(RandomKeys, ScriptEndingInADialogIsCaughtAndShortened) {
    const std::vector<int> keys = fixture_keys().type("FL");
    const std::string failure = run_script(scratch_.path(), keys, {RUN_SECONDS, true, true});
    EXPECT_EQ(failure, "the Esc keys did not bring the menu bar back alone");
    const std::vector<int> shortest = shrink(scratch_.path(), keys, failure);
    ASSERT_EQ(shortest.size(), 2u) << script_source(shortest);
    EXPECT_EQ(shortest[1], key('F'));
}

TEST_F(RandomKeys, NoScriptCrashesHangsOrLeavesAWindowOpen) {
    for (unsigned seed = 1; seed <= SEED_COUNT; ++seed) {
        std::vector<int> read;
        const std::string failure =
            run_script(scratch_.path(), script_for_seed(seed), {RUN_SECONDS, false, false}, &read);
        if (failure.empty()) continue;
        // The keys read fail the same way without dropping any: they are what
        // a test of the fault types.
        const std::vector<int> shortest = shrink(scratch_.path(), read, failure);
        ADD_FAILURE() << "seed " << seed << ": " << failure << "\nshortest script ("
                      << shortest.size() << " keys): " << script_source(shortest);
    }
}

}  // namespace
