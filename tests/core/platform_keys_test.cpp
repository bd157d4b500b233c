// Key reading: pushed keys, hot keys, the mouse, yes/no and the headless
// key script.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

// Hot-key functions take no arguments and return nothing, so they report through these two
// globals. SetUp resets both before each test.
std::vector<int> keys_seen_inside;
int hot_runs = 0;

void count_run() { ++hot_runs; }

// Reads one key from inside the hot-key function, as a box opened by a hot
// key does.
void read_inside() {
    // Counts before the read, so a run that read_key leaves by an exception is still counted but
    // adds nothing to keys_seen_inside.
    ++hot_runs;
    keys_seen_inside.push_back(read_key());
}

class KitKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_start();
        keys_seen_inside.clear();
        hot_runs = 0;
    }
};

TEST_F(KitKeysTest, PushedKeysComeFirstInTheOrderPushed) {
    // Typed before the pushes yet read after them: the queue of pushed keys is emptied before the
    // script is touched.
    headless_type("s");
    for (int i = 0; i < 16; ++i) ASSERT_EQ(push_key(0x1000 + i), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(read_key(), 0x1000 + i);
    EXPECT_EQ(read_key(), key_for_char('s'));
    // With queue and script both empty a read throws instead of blocking, so a test that asks for
    // one key too many fails rather than hangs.
    EXPECT_THROW(read_key(), KeyScriptExhausted);
}

TEST_F(KitKeysTest, PushingIntoAFullQueueIsRefused) {
    int pushed = 0;
    while (pushed < 1000 && push_key(KEY_ENTER) == 0) ++pushed;
    // At least 16 must fit, as many as the test above pushes. The bound of 1000 ends the loop even
    // if no push were refused.
    EXPECT_GE(pushed, 16);
    EXPECT_LT(pushed, 1000);
}

TEST_F(KitKeysTest, HotKeysRunInsideTheReadAndAreConsumed) {
    ASSERT_EQ(set_hot_key(KEY_F1, count_run, 0), 0);
    headless_keys({KEY_F1, KEY_F1, 'a'});
    // One call takes three keys: each F1 runs count_run and is swallowed, and the read goes on
    // until 'a'.
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(hot_runs, 2);

    // A pushed key is read like a typed one, hot keys included.
    push_key(KEY_F1);
    headless_keys({'b'});
    EXPECT_EQ(wait_key(), 'b');
    EXPECT_EQ(hot_runs, 3);

    // With the pass key set the key is also returned.
    set_hot_key(KEY_ALT_P, count_run, 1);
    headless_keys({KEY_ALT_P});
    EXPECT_EQ(read_key(), KEY_ALT_P);
    EXPECT_EQ(hot_runs, 4);

    // With the bindings gone F1 is returned like any key, and the count stays at 4.
    clear_hot_keys();
    headless_keys({KEY_F1});
    EXPECT_EQ(read_key(), KEY_F1);
    EXPECT_EQ(hot_runs, 4);
}

TEST_F(KitKeysTest, AHotKeyInsideItsOwnFunctionIsAnOrdinaryKey) {
    set_hot_key(KEY_ALT_P, read_inside, 0);
    set_hot_key(KEY_F1, count_run, 0);
    // Alt-P opens its box; Alt-P again dismisses it; F1 inside still works.
    headless_keys({KEY_ALT_P, KEY_F1, KEY_ALT_P, 'x'});
    // The outer read takes Alt-P and starts read_inside (run 1). The read in there takes F1 and
    // runs count_run (run 2), then gets the second Alt-P as a plain key because its function is
    // still running. Back outside, the outer read goes on to 'x'.
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(keys_seen_inside, std::vector<int>{KEY_ALT_P});
    EXPECT_EQ(hot_runs, 2);

    // Once the function has returned, the key is a hot key again.
    headless_keys({KEY_ALT_P, 'q', 'y'});
    EXPECT_EQ(read_key(), 'y');
    // The vector still holds the Alt-P of the first round; this round adds 'q', and 'y' goes to
    // the outer read.
    EXPECT_EQ(keys_seen_inside, (std::vector<int>{KEY_ALT_P, 'q'}));
}

TEST_F(KitKeysTest, AHotKeyLeftByAnExceptionCanRunAgain) {
    set_hot_key(KEY_F1, read_inside, 0);
    headless_keys({KEY_F1});
    // The script is dry when read_inside asks for its key, so the exception passes through the
    // hot-key function and the outer read. If F1 still counted as running afterwards, the next
    // read would return KEY_F1 instead of 'z'.
    EXPECT_THROW(read_key(), KeyScriptExhausted);
    headless_keys({KEY_F1, 'k', 'z'});
    EXPECT_EQ(read_key(), 'z');
    EXPECT_EQ(keys_seen_inside, std::vector<int>{'k'});
}

TEST_F(KitKeysTest, HotKeyTableHoldsEightAndRebindsAKey) {
    // The eight keys are 0x3B00 to 0x4200 in steps of 0x100, F1 among them. A ninth key gets -1,
    // while binding F1 again replaces its function and needs no free place.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(set_hot_key(0x3B00 + i * 0x100, count_run, 0), 0);
    EXPECT_EQ(set_hot_key(KEY_ALT_P, count_run, 0), -1);
    EXPECT_EQ(set_hot_key(KEY_F1, read_inside, 0), 0);
    headless_keys({KEY_F1, 'm', 'n'});
    EXPECT_EQ(read_key(), 'n');
    EXPECT_EQ(keys_seen_inside, std::vector<int>{'m'});
}

// Counts flushes and hands out keys, like a keyboard with type-ahead.
class FlushCountingBackend : public Backend {
public:
    void present(const ScreenBuffer&) override { ++presents; }
    // Has a key ready at every call, so a read that reaches the backend neither blocks nor throws.
    int next_key() override { return 'k'; }
    void flush_type_ahead() override { ++flushes; }
    void beep() override {}
    void suspend() override {}
    void resume() override {}
    void shutdown() override {}
    int flushes = 0;
    int presents = 0;
};

TEST_F(KitKeysTest, WaitKeyDropsTypeAheadButKeepsPushedKeys) {
    FlushCountingBackend backend;
    set_backend(&backend);
    push_key(KEY_ESC);
    EXPECT_EQ(wait_key(), KEY_ESC);
    // The flush happens even though a pushed key is waiting; it drops what the backend holds, not
    // the pushed queue.
    EXPECT_EQ(backend.flushes, 1);
    EXPECT_EQ(backend.presents, 0);  // a pushed key needs no wait
    EXPECT_EQ(read_key(), 'k');
    EXPECT_EQ(backend.presents, 1);  // the screen shows before the wait
    // Puts the headless backend back before the local one is destroyed. The checks above are
    // EXPECT, so a failed one still reaches this line.
    headless_start();
}

TEST_F(KitKeysTest, WaitKeyUnderTheScriptKeepsTheScript) {
    headless_type("ab");
    // If wait_key's flush emptied the script, this first call would already throw.
    EXPECT_EQ(wait_key(), key_for_char('a'));
    EXPECT_EQ(wait_key(), key_for_char('b'));
}

TEST_F(KitKeysTest, YesNoAnswers) {
    struct Case {
        int default_answer;
        std::vector<int> keys;
        int answer;
    };
    // A default of 0 makes Enter answer 'N'. Esc and the right button give 0, which a caller can
    // tell from 'N'. Keys that mean nothing here are skipped: in the ninth case 'x', Up and space
    // pass before 'y' answers.
    const Case cases[] = {
        {0, {KEY_ENTER}, 'N'},
        {'N', {KEY_ENTER}, 'N'},
        {'Y', {KEY_ENTER}, 'Y'},
        {0, {key_for_char('y')}, 'Y'},
        {'N', {key_for_char('Y')}, 'Y'},
        {'Y', {key_for_char('n')}, 'N'},
        {0, {key_for_char('N')}, 'N'},
        {'Y', {KEY_ESC}, 0},
        {0, {key_for_char('x'), KEY_UP, key_for_char(' '), key_for_char('y')}, 'Y'},
        {0, {mouse_event(MOUSE_RIGHT, 3, 3)}, 0},
    };
    for (const Case& c : cases) {
        headless_start();
        headless_keys(c.keys);
        EXPECT_EQ(get_yes_no(c.default_answer), c.answer) << "default " << c.default_answer
                                                          << ", first key " << c.keys[0];
        // Zero means that the read went as far as the deciding key and left none of the script
        // behind.
        EXPECT_EQ(headless_keys_left(), 0);
    }
}

TEST_F(KitKeysTest, MouseButtonsAreKeysForPlainReadsAndEventsForRawReads) {
    const int click = mouse_event(MOUSE_LEFT, 24, 79);
    // The same click stands first and last: read_key turns it into Enter, the raw read hands it
    // over with button, row and column.
    headless_keys({click, mouse_event(MOUSE_RIGHT, 0, 0), mouse_event(MOUSE_WHEEL_DOWN, 1, 1),
                   mouse_event(9, 1, 1), 'a', click});
    EXPECT_EQ(read_key(), KEY_ENTER);
    EXPECT_EQ(read_key(), KEY_ESC);
    EXPECT_EQ(read_key(), KEY_DOWN);
    EXPECT_EQ(read_key(), 'a');  // an unknown button is no key
    const int raw = kit_read_raw_key();
    ASSERT_TRUE(is_mouse_event(raw));
    EXPECT_EQ(mouse_button(raw), MOUSE_LEFT);
    // Rows and columns count from 0, so 24 and 79 are the largest on the 25 by 80 screen, the
    // values most likely to be cut short in packing.
    EXPECT_EQ(mouse_row(raw), 24);
    EXPECT_EQ(mouse_column(raw), 79);
}

TEST_F(KitKeysTest, CharactersGiveThePcKeyboardsKeyWords) {
    // The high byte is the key's scan code, the low byte the character: 'a' is 0x1E with 0x61, and
    // 'A' differs in the low byte alone. Control byte 0x01 keeps the scan code of the A key, while
    // 0x86 and 0xFA have no key and get 0 there.
    const std::pair<unsigned char, int> table[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'p', 0x1970}, {'1', 0x0231},
        {'0', 0x0B30}, {'!', 0x0221}, {' ', 0x3920}, {',', 0x332C}, {'.', 0x342E},
        {'-', 0x0C2D}, {'\'', 0x2827}, {'"', 0x2822}, {'/', 0x352F}, {'~', 0x297E},
        {'\r', KEY_ENTER}, {0x1B, KEY_ESC}, {'\b', KEY_BACKSPACE}, {'\t', KEY_TAB},
        {0x01, 0x1E01}, {0x86, 0x0086}, {0xFA, 0x00FA},
    };
    for (auto [c, key] : table) EXPECT_EQ(key_for_char(c), key) << "byte " << int(c);
}

TEST_F(KitKeysTest, HeadlessStartForgetsKeysWindowsAndScreen) {
    set_hot_key(KEY_F1, count_run, 0);
    push_key('p');
    headless_type("abc");
    open_window(1, 1, 5, 5, BOX_SINGLE, 7, 7);
    beep();
    EXPECT_EQ(headless_beep_count(), 1);

    headless_start();
    EXPECT_EQ(window_count(), 0);
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(headless_beep_count(), 0);
    EXPECT_EQ(screen_row(1), std::string(80, ' '));
    EXPECT_EQ(screen_attr(1, 1), 0x07);
    headless_keys({KEY_F1});
    // Checks two things at once: a surviving pushed 'p' would come back first, and a surviving
    // binding would swallow F1 and leave the script dry, which throws.
    EXPECT_EQ(read_key(), KEY_F1);
    EXPECT_EQ(hot_runs, 0);
}

}  // namespace
