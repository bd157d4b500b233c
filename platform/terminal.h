// The terminal backend: the kit's 80x25 screen shown through ncurses (wide
// characters), keys and the mouse read back as DOS key words.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/backend.h"

// The program's own terminal on standard input and output.  Also restores
// the terminal at exit and on fatal signals.  nullptr when there is no
// terminal to run on.  Lives until the process ends.
Backend* start_terminal_backend();

// A terminal on the given streams, of the given type (nullptr: $TERM), with
// no exit or signal handlers: for measuring what the backend writes.
std::unique_ptr<Backend> open_terminal_backend(FILE* output, FILE* input, const char* term_type);

// One unit of input as the curses library delivers it: one of its key codes
// (keypad keys it recognised) or a typed character (a Unicode code point).
struct TerminalInput {
    bool is_key_code = false;
    int value = 0;
};

// The key at the start of input: its DOS key word, or 0 for a key that has
// none (it is dropped).  consumed tells how many units it took (at least 1
// when input is not empty).  An Esc followed by more units is read as an Alt
// key or an escape sequence, so the caller collects what arrived with it.
int decode_terminal_key(const std::vector<TerminalInput>& input, std::size_t& consumed);

// The terminal (ANSI) colour number of a DOS colour index: the two order the
// red and blue bits the other way round.  The brightness bit stays.
constexpr int dos_to_ansi_colour(int colour) {
    return (colour & 0x0A) | (colour & 1) << 2 | (colour & 4) >> 2;
}
