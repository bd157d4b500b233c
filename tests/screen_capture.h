// Key scripts and the screens captured while they run: a test builds a
// KeyScript of what the user does, puts snapshot() wherever the screen is
// wanted (SNAPSHOT_KEY is bound to take_snapshot by start_empty_worksheet,
// or by start_capturing), and runs the code under test over it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"

constexpr int SNAPSHOT_KEY = 0x4400;  // F10

struct ScreenSnapshot {
    std::array<std::string, SCREEN_ROWS> chars;  // code-page bytes, 80 a row
    std::array<std::string, SCREEN_ROWS> attrs;
};

inline std::vector<ScreenSnapshot> snapshots;

inline void take_snapshot() {
    ScreenSnapshot snap;
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            snap.chars[r].push_back(static_cast<char>(screen_char(r, c)));
            snap.attrs[r].push_back(static_cast<char>(screen_attr(r, c)));
        }
    snapshots.push_back(snap);
}

// Binds SNAPSHOT_KEY and forgets the screens taken so far (after
// headless_start, which unbinds every hot key).
inline void start_capturing() {
    set_hot_key(SNAPSHOT_KEY, take_snapshot, 0);
    snapshots.clear();
}

// Whether snapshot index was taken and shows text on its row.
inline bool snapshot_shows(size_t index, int row, const std::string& text) {
    return index < snapshots.size() && snapshots[index].chars[row].find(text) != std::string::npos;
}

// Whether the snapshot shows text on any row.
inline bool snapshot_shows(const ScreenSnapshot& snap, const std::string& text) {
    for (const std::string& row : snap.chars)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

inline bool screen_shows(const std::string& text) {
    return screen_text().find(text) != std::string::npos;
}

// ---- a procedure's result window: rows 4..24, columns 1..78 ----

// Its interior: screen rows 5..23, columns 2..77.
constexpr int WINDOW_INTERIOR_ROWS = 19;
constexpr int WINDOW_INTERIOR_COLUMNS = 76;
// Where the pause writes its '>' on a row of the interior.
constexpr int PAUSE_MARK_COLUMN = 73;

// Interior row of the window as code-page bytes, trailing blanks dropped.
inline std::string window_line(const ScreenSnapshot& snap, int row) {
    std::string line = snap.chars[row + 5].substr(2, WINDOW_INTERIOR_COLUMNS);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// The first count interior rows.
inline std::vector<std::string> window_lines(const ScreenSnapshot& snap, int count = WINDOW_INTERIOR_ROWS) {
    std::vector<std::string> lines;
    for (int row = 0; row < count; ++row) lines.push_back(window_line(snap, row));
    return lines;
}

// A row with the pause's '>' after it, at its column.
inline std::string with_pause_mark(std::string line) {
    line.resize(std::max<size_t>(line.size(), PAUSE_MARK_COLUMN), ' ');
    return line + ">";
}

// All the interior rows of a window waiting at its '>' mark: the lines
// given, blank rows, and the mark on the last row.
inline std::vector<std::string> paused_window(std::vector<std::string> lines) {
    lines.resize(WINDOW_INTERIOR_ROWS);
    lines.back() = with_pause_mark(lines.back());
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

// Whether title stands in the window's top border, centred over columns
// 1..78 and wholly in attribute attr.
inline ::testing::AssertionResult shows_centred_title(const ScreenSnapshot& snap, const std::string& title,
                                                      char attr) {
    const size_t at = snap.chars[4].find(title);
    if (at == std::string::npos) return ::testing::AssertionFailure() << "no title \"" << title << "\"";
    if (at != 1 + (78 - title.size()) / 2) return ::testing::AssertionFailure() << "title at column " << at;
    if (snap.attrs[4].substr(at, title.size()) != std::string(title.size(), attr))
        return ::testing::AssertionFailure() << "title not wholly in attribute " << static_cast<int>(attr);
    return ::testing::AssertionSuccess();
}

// The key that types c.
inline int key(char c) { return key_for_char(static_cast<unsigned char>(c)); }

// What the user does, key by key.  Each step returns the script, so steps
// chain: KeyScript().choose_entry(2).type("Y").snapshot().
class KeyScript {
public:
    KeyScript() = default;
    KeyScript(std::initializer_list<int> keys) : keys_(keys) {}
    KeyScript(const std::vector<int>& keys) : keys_(keys) {}

    KeyScript& press(int key, int times = 1) {
        keys_.insert(keys_.end(), times, key);
        return *this;
    }
    // Each byte of text as the key that types it ("\r" Enter, "\x1b" Esc).
    KeyScript& type(const std::string& text) {
        for (unsigned char c : text) keys_.push_back(key_for_char(c));
        return *this;
    }
    // A field's entry: text, then the key that ends it.
    KeyScript& enter_text(const std::string& text, int end = KEY_ENTER) { return type(text).press(end); }
    // Entry index of a pick list, counted from the top: Home, Down index
    // times, Enter.
    KeyScript& choose_entry(int index) { return press(KEY_HOME).press(KEY_DOWN, index).press(KEY_ENTER); }
    KeyScript& snapshot() { return press(SNAPSHOT_KEY); }
    KeyScript& then(const KeyScript& more) {
        keys_.insert(keys_.end(), more.keys_.begin(), more.keys_.end());
        return *this;
    }

    const std::vector<int>& keys() const { return keys_; }
    operator const std::vector<int>&() const { return keys_; }
    void clear() { keys_.clear(); }

private:
    std::vector<int> keys_;
};

// Runs a handler with a key script; false when it was still waiting for a
// key at the end (the screen then shows where).
inline bool run_handler(void (*handler)(), const std::vector<int>& keys) {
    headless_keys(keys);
    try {
        handler();
    } catch (const KeyScriptExhausted&) {
        return false;
    }
    return headless_keys_left() == 0;
}

// Runs a menu command over the script, which is emptied: the command must
// use every key and close every window it opened.
inline void run_to_end(void (*command)(), KeyScript& script) {
    const int windows_before = window_count();
    headless_keys(script);
    script.clear();
    command();
    EXPECT_EQ(headless_keys_left(), 0) << "keys left over";
    EXPECT_EQ(window_count(), windows_before) << "a window was left open";
}
