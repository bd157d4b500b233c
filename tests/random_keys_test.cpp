// Random keystrokes through the whole program on the headless backend.  Each
// script starts from a loaded worksheet with three samples, is taken by
// prepared keys to one of its start points (the menu bar, every procedure,
// every chart, the Kruskal-Wallis pairs, the median of differences), goes on
// with keys and mouse events drawn from a weighted alphabet, and ends with a
// run of Esc keys; at the menu bar the keys that would choose Exit are passed
// over.  The start points are checked to reach what they are named for.
// Whatever the keys, the program must not crash, raise a sanitizer report,
// stop reading keys, or fail; when the script runs out, the Esc keys must
// have brought it back to the menu bar alone, and the worksheet's tables
// must still hold together.
//
// Every script runs in a child process shut into a scratch directory
// (chroot), so that no Load, Save or file picker reaches the host's files
// and the directories seen are the same on every machine.  A failing script
// is cut down to a short one that fails the same way, and both are printed.
//
// The test command runs the short form.  Longer runs are set in the
// environment: BRIVANE_RANDOM_SCRIPTS (scripts, default 40),
// BRIVANE_RANDOM_KEYS (random keys per script, default 2000) and
// BRIVANE_RANDOM_FIRST_SEED (default 1).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bitset>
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

constexpr int ESC_TAIL = 40;

// A positive whole number from the environment, or the default.
unsigned setting(const char* name, unsigned default_value) {
    const char* text = std::getenv(name);
    if (text == nullptr) return default_value;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value < 100000000 ? static_cast<unsigned>(value)
                                                                         : default_value;
}

unsigned script_count() { return setting("BRIVANE_RANDOM_SCRIPTS", 40); }
unsigned keys_per_script() { return setting("BRIVANE_RANDOM_KEYS", 2000); }
unsigned first_seed() { return setting("BRIVANE_RANDOM_FIRST_SEED", 1); }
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

// The same with an exclude side.
KeyScript numeric_exclusion(int op, const std::string& value) {
    return KeyScript{KEY_RIGHT, KEY_RIGHT, KEY_ENTER}.choose_entry(op).enter_text(value);
}

// On the sample field: the sample of the given index, then its first
// condition's Column field.
KeyScript choose_sample(int sample) {
    return KeyScript{KEY_UP, KEY_UP, KEY_UP}.press(KEY_ENTER).choose_entry(sample).press(KEY_DOWN);
}

// Past the start screen, File > Load of MONKEY.DBF (the picker opens on the
// first file), then " Sample ": 1·sample VALUE < 12, 2·sample VALUE >= 24,
// 3·sample VALUE >= 12 but not >= 24, three groups that differ enough for
// the Kruskal-Wallis pairs.
KeyScript fixture_keys() {
    return KeyScript{KEY_ENTER}.type("FL").press(KEY_ENTER, 2).type("S").press(KEY_DOWN)
        .then(numeric_condition(OP_BELOW, "12"))
        .then(choose_sample(1)).then(numeric_condition(OP_ABOVE_OR_EQUAL, "24"))
        .then(choose_sample(2)).then(numeric_condition(OP_ABOVE_OR_EQUAL, "12"))
        .then(numeric_exclusion(OP_ABOVE_OR_EQUAL, "24"))
        .press(KEY_ESC);
}

// What a script can reach that it might miss: a window, a chart, a part of
// a result.  Seen on the screen (a title, a text) or in the graphics mode
// while a procedure's window was the last one seen.
enum Landmark {
    CROSS_TABLE, BINOMIAL, SINGLE_PROPORTION, UNPAIRED_2X2, PAIRED_2X2, RXK_TABLE,
    MANTEL_HAENSZEL, LIFE_TABLE, MEDIAN, CORRELATION, N_SAMPLE, ONE_SAMPLE,
    KRUSKAL_WALLIS_PAIRS, MEDIAN_OF_DIFFERENCES,
    SURVIVAL_CURVES, PERCENTILE_CURVE, SCATTER_PLOT, GROUP_DOT_PLOT, ROW_PROFILES,
    LANDMARK_COUNT
};

struct LandmarkText {
    Landmark landmark;
    const char* name;
    const char* text;  // as screen bytes
};

// In the order of Landmark.
const LandmarkText LANDMARK_TEXTS[] = {
    {CROSS_TABLE, "the cross table", " [Count] of text colums "},
    {BINOMIAL, "the binomial distribution", " BINOMIAL DISTRIBUTION "},
    {SINGLE_PROPORTION, "the single proportion", " SINGLE PROPORTION:  p= x/N "},
    {UNPAIRED_2X2, "the unpaired 2x2 table", " COMPARISION OF TWO PROPORTIONS \xC4"},
    {PAIRED_2X2, "the paired 2x2 table", " COMPARISION OF TWO PROPORTIONS - PAIRED CASE"},
    {RXK_TABLE, "the r x k table", " Chi-Square Test for r x k Contingency Tables"},
    {MANTEL_HAENSZEL, "the Mantel-Haenszel test", " MANTEL-HAENSZEL CHI-SQUARED TEST "},
    {LIFE_TABLE, "the life table", " LIFE TABLE (Kaplan-Meier) "},
    {MEDIAN, "the median", "\xC4 MEDIAN \xC4"},
    {CORRELATION, "the correlation", " Correlation \xC4"},
    {N_SAMPLE, "the n-sample test", " N-SAMPLE TEST (Mann-Whitney, Kruskal-Wallis) "},
    {ONE_SAMPLE, "the one-sample test", " One-sample test \xC4"},
    {KRUSKAL_WALLIS_PAIRS, "the Kruskal-Wallis pairs", ") p < 0.05"},
    {MEDIAN_OF_DIFFERENCES, "the median of differences", " Median differance of '"},
};

static_assert(std::size(LANDMARK_TEXTS) == MEDIAN_OF_DIFFERENCES + 1);

// The chart each procedure's window leads to.
const std::pair<Landmark, Landmark> CHARTS[] = {
    {LIFE_TABLE, SURVIVAL_CURVES}, {MEDIAN, PERCENTILE_CURVE},  {CORRELATION, SCATTER_PLOT},
    {N_SAMPLE, GROUP_DOT_PLOT},    {ONE_SAMPLE, ROW_PROFILES},
};

std::string landmark_name(int landmark) {
    static const char* const CHART_NAMES[] = {"the survival curves", "the percentile curve",
                                              "the scatter plot", "the group dot plot",
                                              "the profiles of matched rows"};
    for (const LandmarkText& text : LANDMARK_TEXTS)
        if (text.landmark == landmark) return text.name;
    return CHART_NAMES[landmark - SURVIVAL_CURVES];
}

// Follows the screen at every key read and tells each landmark once.  The
// procedures' windows all stand at rows 4 to 24 with the title on row 4;
// the parts of the n-sample test's result are looked for in its window.
class LandmarkWatch {
public:
    explicit LandmarkWatch(int record_fd) : record_fd_(record_fd) {}
    void look() {
        if (graphics_active()) {
            for (const auto& [procedure, chart] : CHARTS)
                if (procedure == last_procedure_) tell(chart);
            return;
        }
        constexpr int TITLE_ROW = 4;
        const std::string title = row_bytes(TITLE_ROW);
        for (const LandmarkText& text : LANDMARK_TEXTS) {
            if (text.landmark >= KRUSKAL_WALLIS_PAIRS || title.find(text.text) == std::string::npos)
                continue;
            tell(text.landmark);
            last_procedure_ = text.landmark;
        }
        if (title.find(LANDMARK_TEXTS[N_SAMPLE].text) == std::string::npos) return;
        for (int row = TITLE_ROW + 1; row < SCREEN_ROWS; ++row) {
            const std::string bytes = row_bytes(row);
            for (Landmark part : {KRUSKAL_WALLIS_PAIRS, MEDIAN_OF_DIFFERENCES})
                if (bytes.find(LANDMARK_TEXTS[part].text) != std::string::npos) tell(part);
        }
    }

private:
    // Landmarks travel with the keys, as negative numbers.
    void tell(Landmark landmark) {
        if (told_[landmark]) return;
        told_[landmark] = true;
        const int word = -1 - landmark;
        [[maybe_unused]] const ssize_t written = write(record_fd_, &word, sizeof word);
    }
    static std::string row_bytes(int row) {
        const ScreenCell* cells = kit_screen().cells[row];
        std::string bytes(SCREEN_COLS, ' ');
        for (int column = 0; column < SCREEN_COLS; ++column) bytes[column] = static_cast<char>(cells[column].ch);
        return bytes;
    }
    int record_fd_;
    bool told_[LANDMARK_COUNT] = {};
    int last_procedure_ = -1;
};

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

// Where the random keys begin, and what the prepared keys reach there.
struct StartPoint {
    Landmark reaches;  // LANDMARK_COUNT for the menu bar
    KeyScript keys;
};

const std::vector<StartPoint>& start_points() {
    // MONKEY.DBF's columns: 0 VALUE, 1 GROUP, 2 GAPS, 3 TIME.
    static const std::vector<StartPoint> POINTS = {
        {LANDMARK_COUNT, {}},
        {CROSS_TABLE, KeyScript().type("PT")},
        {BINOMIAL, KeyScript().type("PB")},
        {SINGLE_PROPORTION, KeyScript().type("PS")},
        {UNPAIRED_2X2, KeyScript().type("PF")},
        {PAIRED_2X2, KeyScript().type("PP")},
        {RXK_TABLE, KeyScript().type("PC")},
        {MANTEL_HAENSZEL, KeyScript().type("PM")},
        {LIFE_TABLE, KeyScript().type("PL")},
        {MEDIAN, KeyScript().type("QM")},
        {CORRELATION, KeyScript().type("QS")},
        {N_SAMPLE, KeyScript().type("QK")},
        {ONE_SAMPLE, KeyScript().type("QF")},
        // VALUE by the three samples: the pause after the test, the pairs.
        {KRUSKAL_WALLIS_PAIRS, KeyScript().type("QK").choose_entry(0).choose_entry(0)
             .choose_entry(1).choose_entry(2).press(KEY_ESC).press(KEY_ENTER)},
        // VALUE by two samples: Yes to the median of differences.
        {MEDIAN_OF_DIFFERENCES, KeyScript().type("QK").choose_entry(0).choose_entry(0)
             .choose_entry(1).press(KEY_ESC).type("Y")},
        // Then, the pause, and Yes at " Show graph ".
        {GROUP_DOT_PLOT, KeyScript().type("QK").choose_entry(0).choose_entry(0)
             .choose_entry(1).press(KEY_ESC).type("N").press(KEY_ENTER).type("Y")},
        // TIME by 1·sample censored, groups 2·sample and 3·sample.
        {SURVIVAL_CURVES, KeyScript().type("PL").choose_entry(3).choose_entry(0)
             .choose_entry(1).choose_entry(2).press(KEY_ESC).press(KEY_ENTER, 3).type("Y")},
        {PERCENTILE_CURVE, KeyScript().type("QM").choose_entry(2).choose_entry(0)
             .press(KEY_ENTER).type("Y")},
        {SCATTER_PLOT, KeyScript().type("QS").choose_entry(2).choose_entry(0).choose_entry(3)
             .press(KEY_ENTER).type("Y")},
        {ROW_PROFILES, KeyScript().type("QF").choose_entry(2).choose_entry(0).choose_entry(3)
             .press(KEY_ESC).press(KEY_ENTER, 2).type("Y")},
    };
    return POINTS;
}

const StartPoint& start_point_for_seed(unsigned seed) {
    return start_points()[seed % start_points().size()];
}

std::vector<int> script_for_seed(unsigned seed) {
    KeyScript keys = fixture_keys();
    keys.then(start_point_for_seed(seed).keys);
    keys.then(random_keys(seed, static_cast<int>(keys_per_script())));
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
        : headless_(headless), record_fd_(record_fd), keep_exit_(keep_exit), landmarks_(record_fd) {}
    void present(const ScreenBuffer& screen) override { headless_->present(screen); }
    int next_key() override {
        landmarks_.look();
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
    LandmarkWatch landmarks_;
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

// What a run left behind: the keys the program read, and the landmarks it
// reached.
struct RunRecord {
    std::vector<int> keys;
    std::bitset<LANDMARK_COUNT> landmarks;
};

// "" when the script ran through, otherwise what went wrong.
std::string run_script(const fs::path& directory, const std::vector<int>& keys,
                       const RunOptions& options, RunRecord* record_kept = nullptr) {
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
    while (read(record[0], &k, sizeof k) == static_cast<ssize_t>(sizeof k)) {
        if (record_kept == nullptr) continue;
        if (k >= 0)
            record_kept->keys.push_back(k);
        else if (-1 - k < LANDMARK_COUNT)
            record_kept->landmarks.set(static_cast<std::size_t>(-1 - k));
    }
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

// The fixture's keys themselves: loaded, three samples that share no row,
// back at the bar.
TEST_F(RandomKeys, FixtureKeysLoadTheFileAndDefineThreeSamples) {
    const std::string before = fs::current_path();
    ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
    const int status = run_program(fixture_keys());
    const int columns = classify_column(0);
    const int16_t sizes[] = {sample_size[0], sample_size[1], sample_size[2]};
    int shared_rows = 0;
    for (int row = 0; row < MAX_ROWS; ++row)
        shared_rows += (sample_members[0][row] != 0) + (sample_members[1][row] != 0) +
                           (sample_members[2][row] != 0) > 1;
    const int windows = window_count();
    drop_worksheet();
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(status, STILL_RUNNING);
    EXPECT_EQ(columns, 24);
    EXPECT_EQ(sizes[0] + sizes[1] + sizes[2], 24);
    for (int16_t size : sizes) EXPECT_GT(size, 2);
    EXPECT_EQ(shared_rows, 0);
    EXPECT_EQ(windows, 1);
}

// Each start point's prepared keys reach what it is named for, and between
// them every procedure, every chart, the Kruskal-Wallis pairs and the
// median of differences.
TEST_F(RandomKeys, StartPointsReachEveryProcedureAndChart) {
    std::bitset<LANDMARK_COUNT> reached;
    for (const StartPoint& point : start_points()) {
        RunRecord record;
        run_script(scratch_.path(), fixture_keys().then(point.keys), {RUN_SECONDS, true, true},
                   &record);
        if (point.reaches != LANDMARK_COUNT) {
            EXPECT_TRUE(record.landmarks.test(point.reaches)) << landmark_name(point.reaches);
        }
        reached |= record.landmarks;
    }
    for (int landmark = 0; landmark < LANDMARK_COUNT; ++landmark)
        EXPECT_TRUE(reached.test(static_cast<std::size_t>(landmark))) << landmark_name(landmark);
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
    const unsigned first = first_seed();
    for (unsigned seed = first; seed < first + script_count(); ++seed) {
        RunRecord record;
        const std::string failure =
            run_script(scratch_.path(), script_for_seed(seed), {RUN_SECONDS, false, false}, &record);
        if (failure.empty()) continue;
        // The keys read fail the same way without dropping any: they are what
        // a test of the fault types.
        const std::vector<int> shortest = shrink(scratch_.path(), record.keys, failure);
        ADD_FAILURE() << "seed " << seed << ": " << failure << "\nshortest script ("
                      << shortest.size() << " keys): " << script_source(shortest);
    }
}

}  // namespace
