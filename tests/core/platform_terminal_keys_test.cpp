// What the terminal sends, decoded into DOS key words.
#include "platform/terminal.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<TerminalInput> typed(const std::u32string& text) {
    std::vector<TerminalInput> input;
    for (char32_t c : text) input.push_back({false, static_cast<int>(c)});
    return input;
}

TerminalInput curses_key(int code) { return {true, code}; }

// Every key word the input decodes to, dropped keys left out.
std::vector<int> decode_all(std::vector<TerminalInput> input) {
    std::vector<int> keys;
    while (!input.empty()) {
        std::size_t consumed = 0;
        int key = decode_terminal_key(input, consumed);
        if (consumed == 0 || consumed > input.size()) {
            ADD_FAILURE() << "consumed " << consumed << " of " << input.size();
            break;
        }
        if (key != 0) keys.push_back(key);
        input.erase(input.begin(), input.begin() + static_cast<long>(consumed));
    }
    return keys;
}

struct TypedCase {
    std::u32string sent;
    std::vector<int> keys;
};

TEST(TerminalKeys, EscapeSequencesAndCharacters) {
    const std::vector<TypedCase> cases = {
        {U"\x1b[A", {0x4800}},   {U"\x1b[B", {0x5000}},   {U"\x1b[C", {0x4D00}},
        {U"\x1b[D", {0x4B00}},   {U"\x1bOA", {0x4800}},   {U"\x1bOD", {0x4B00}},
        {U"\x1b[H", {0x4700}},   {U"\x1b[F", {0x4F00}},   {U"\x1bOH", {0x4700}},
        {U"\x1bOF", {0x4F00}},   {U"\x1b[1~", {0x4700}},  {U"\x1b[7~", {0x4700}},
        {U"\x1b[4~", {0x4F00}},  {U"\x1b[8~", {0x4F00}},  {U"\x1b[5~", {0x4900}},
        {U"\x1b[6~", {0x5100}},  {U"\x1b[3~", {0x5300}},  {U"\x1bOP", {0x3B00}},
        {U"\x1b[11~", {0x3B00}}, {U"\x1bOM", {0x1C0D}},   {U"\x1b", {0x011B}},
        {U"\x1bp", {0x1900}},    {U"\x1bP", {0x1900}},    {U"\x1bO", {0x1800}},
        {U"\r", {0x1C0D}},       {U"\n", {0x1C0D}},       {U"\x7f", {0x0E08}},
        {U"\x08", {0x0E08}},     {U"\t", {0x0F09}},       {U"a", {0x1E61}},
        {U"A", {0x1E41}},        {U" ", {0x3920}},
        // Several keys that arrived together.
        {U"\x1b\x1b", {0x011B, 0x011B}},
        {U"\x1b[Ax", {0x4800, 0x2D78}},
        {U"\x1bpq", {0x1900, 0x1071}},
        {U"\x1b[5~\x1b[6~", {0x4900, 0x5100}},
        // Every other extended key has its DOS word: the function keys alone
        // and with Shift, Ctrl or Alt (xterm, VT220 and rxvt forms), Insert,
        // the cursor block with Ctrl or Alt (Shift alone gives the plain key),
        // Shift-Tab, the keypad's centre, and Alt with a digit or Enter.
        {U"\x1bOQ", {0x3C00}},   {U"\x1bOS", {0x3E00}},   {U"\x1b[15~", {0x3F00}},
        {U"\x1b[21~", {0x4400}}, {U"\x1b[23~", {0x8500}}, {U"\x1b[24~", {0x8600}},
        {U"\x1b[1;2P", {0x5400}}, {U"\x1b[1;5P", {0x5E00}}, {U"\x1b[1;3S", {0x6B00}},
        {U"\x1b[24;5~", {0x8A00}}, {U"\x1b[2~", {0x5200}},  {U"\x1b[2;5~", {0x9200}},
        {U"\x1b[3;3~", {0xA300}}, {U"\x1b[1;5A", {0x8D00}}, {U"\x1b[1;5B", {0x9100}},
        {U"\x1b[1;5D", {0x7300}}, {U"\x1b[1;3C", {0x9D00}}, {U"\x1b[1;2A", {0x4800}},
        {U"\x1b[1;5H", {0x7700}}, {U"\x1b[6;5~", {0x7600}}, {U"\x1bOa", {0x8D00}},
        {U"\x1b[c", {0x4D00}},   {U"\x1b[5^", {0x8400}},  {U"\x1b[2$", {0x5200}},
        {U"\x1b[Z", {0x0F00}},   {U"\x1b[E", {0x4C00}},   {U"\x1b" U"1", {0x7800}},
        {U"\x1b" U"0", {0x8100}}, {U"\x1b\r", {0x1C00}},  {U"\x1b\x7f", {0x0E00}},
        {U"\x1bOk", {0x0D2B}},   {U"\x1bOp", {0x0B30}},
        {U"\x1b[1;5Cq", {0x7400, 0x1071}},
        // Ctrl with a letter is its control byte; Ctrl-@ an extended key.
        {U"\x03", {0x2E03}},     {U"\x1a", {0x2C1A}},     {U"\x01", {0x1E01}},
        {U"\x1c", {0x2B1C}},     {std::u32string(1, U'\0'), {0x0300}},
        // Keys without a word here are dropped, and only they.
        {U"\x1b[", {}},          {U"\x1b[12", {}},        {U"\x1b[?1;2c", {}},
        {U"\x1b[<0;10;5M", {}},  {U"\x1b[M !!z", {0x2C7A}}, {U"\x1b[99~", {}},
        {U"\x1b\x01", {}},
    };
    for (const TypedCase& c : cases) {
        std::string shown;
        for (char32_t ch : c.sent) shown += ch == 0x1B ? std::string("ESC") : std::string(1, static_cast<char>(ch));
        EXPECT_EQ(decode_all(typed(c.sent)), c.keys) << shown;
    }
}

TEST(TerminalKeys, CursesKeyCodes) {
    const std::vector<std::pair<int, int>> cases = {
        {KEY_UP, 0x4800},      {KEY_DOWN, 0x5000},  {KEY_LEFT, 0x4B00},  {KEY_RIGHT, 0x4D00},
        {KEY_HOME, 0x4700},    {KEY_END, 0x4F00},   {KEY_PPAGE, 0x4900}, {KEY_NPAGE, 0x5100},
        {KEY_DC, 0x5300},      {KEY_F(1), 0x3B00},  {KEY_BACKSPACE, 0x0E08},
        {KEY_ENTER, 0x1C0D},   {KEY_A1, 0x4700},    {KEY_A3, 0x4900},    {KEY_C1, 0x4F00},
        {KEY_C3, 0x5100},      {KEY_FIND, 0x4700},  {KEY_SELECT, 0x4F00},
        {KEY_F(2), 0x3C00},    {KEY_F(10), 0x4400}, {KEY_F(12), 0x8600}, {KEY_F(13), 0x5400},
        {KEY_F(26), 0x5F00},   {KEY_F(49), 0x6800}, {KEY_F(60), 0x8C00}, {KEY_IC, 0x5200},
        {KEY_B2, 0x4C00},      {KEY_BTAB, 0x0F00},  {KEY_SR, 0x4800},    {KEY_SRIGHT, 0x4D00},
        {KEY_SDC, 0x5300},     {KEY_MOUSE, 0},
    };
    for (auto [code, key] : cases) {
        std::size_t consumed = 0;
        EXPECT_EQ(decode_terminal_key({curses_key(code)}, consumed), key) << "curses key " << code;
        EXPECT_EQ(consumed, 1u);
    }
    // An Esc the library handed over on its own, followed by a key it knew.
    EXPECT_EQ(decode_all({{false, 0x1B}, curses_key(KEY_UP)}), (std::vector<int>{0x011B, 0x4800}));
}

TEST(TerminalKeys, TypedCharactersBecomeCodePageBytes) {
    // The character part of the word is the code-page byte; the scan code is
    // the one the PC keyboard gives for it.
    const std::vector<std::pair<char32_t, int>> cases = {
        {U'\u00F8', 0x9B}, {U'\u00C6', 0x92}, {U'\u00E5', 0x86}, {U'\u00B2', 0xFD}, {U'\u00B7', 0xFA},
    };
    for (auto [code_point, byte] : cases) {
        std::vector<int> keys = decode_all(typed(std::u32string(1, code_point)));
        ASSERT_EQ(keys.size(), 1u) << static_cast<unsigned>(code_point);
        EXPECT_EQ(keys[0] & 0xFF, byte) << static_cast<unsigned>(code_point);
    }
    // No byte in the code page, or a control character: dropped.
    EXPECT_TRUE(decode_all(typed(U"\u4E2D\u20AC\u0085")).empty());
}

TEST(TerminalKeys, AnyInputIsConsumedPieceByPiece) {
    const std::vector<TerminalInput> alphabet = {
        {false, 0x1B}, {false, '['}, {false, 'O'}, {false, ';'}, {false, '1'}, {false, '~'},
        {false, 'A'},  {false, 'M'}, {false, 'p'}, {false, 0x7F}, {false, 0xF8}, {false, '<'},
        curses_key(KEY_UP), curses_key(KEY_MOUSE), curses_key(KEY_F(5)),
    };
    std::mt19937 random(865);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(1, 12);
    for (int round = 0; round < 5000; ++round) {
        std::vector<TerminalInput> input;
        for (int n = length(random); n > 0; --n) input.push_back(alphabet[pick(random)]);
        decode_all(input);  // fails inside on a bad consumed count
    }
}

}  // namespace
