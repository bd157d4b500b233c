// Screens captured while a dialog waits for a key: a test binds
// SNAPSHOT_KEY to take_snapshot and puts the key in its script wherever the
// screen is wanted.  Also: running one handler on a key script.
#pragma once

#include <array>
#include <string>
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

inline bool screen_shows(const std::string& text) {
    return screen_text().find(text) != std::string::npos;
}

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
