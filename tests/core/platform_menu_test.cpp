// The menu engine on the headless screen: a small tree like the system's (a
// bar with two pull-downs, an item without function, an item with function
// and hook), driven by key scripts; hooks, handlers and results recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/kit.h"

namespace {

// One log for handlers, hooks and the hot key, so a test can check the order between them, such as
// a hook before its item's function. It grows until it is cleared.
std::vector<std::string> events;

// Each entry records what ran and how many windows were open meanwhile.
void note(const std::string& what) { events.push_back(what + "/" + std::to_string(window_count())); }
// The number after the slash tells where an entry ran: "open/1" means that the bar alone was on
// the screen, "keep/2" that the pull-down was open as well.
void on_open() { note("open"); }
void on_keep() { note("keep"); }
void on_alpha() { note("alpha"); }
void on_beta() { note("beta"); }
void on_gamma() { note("gamma"); }
void on_exit() { note("exit"); }
void hook_sample() { note("hook:sample"); }
void hook_exit() { note("hook:exit"); }
void on_f1() { note("f1"); }

struct Capture {
    std::string rows[SCREEN_ROWS];  // code-page bytes
    int attrs[SCREEN_ROWS][SCREEN_COLS];
};
// run_menu closes its windows before it returns, so the drawn menu can be examined only through
// copies taken by a hot key while it waits.
std::vector<Capture> captures;
void capture_screen() {
    Capture capture;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int column = 0; column < SCREEN_COLS; ++column) {
            capture.rows[row] += static_cast<char>(screen_char(row, column));
            capture.attrs[row][column] = screen_attr(row, column);
        }
    }
    captures.push_back(capture);
}

constexpr int KEY_F2 = 0x3C00;
// Text, letter and highlight have different attributes, so reading one cell is enough to tell
// which of them it was drawn as.
constexpr int TEXT = 0x1E;
constexpr int LETTER = 0x1B;
constexpr int BAR = 0x5E;
constexpr int PULLDOWN_WINDOW = 0x10;

// Both pull-downs share their colours and differ in the tag of the item to start on and in the
// type.
void end_pulldown(int initial_tag, int type) { end_menu(initial_tag, type, 0, 0, TEXT, LETTER, 0x13, BAR); }

// Bar at screen row 2: " File " (pull-down of type 8), " Tools " (type
// 0x28), " Sample " (hook, no function) and " Exit " (function and hook).
void define_tree(int tools_bottom = 8) {
    // Order builds the tree: a begin_menu after an item with flag 1 starts that item's pull-down,
    // and its end_menu must come before the next bar item is added. Item positions count from the
    // window's interior. The bar has no border, so column offset 7 puts " Tools " at screen column
    // 8; the bordered pull-downs start one cell further in, at (4, 9) for Tools.
    begin_menu(2, 1, 2, 78, BOX_NONE, 0x03, 0x13, nullptr);
    add_menu_item(0, 0, " File ", 'F', 10, 1, nullptr, 0, 0);
    begin_menu(3, 1, 7, 9, BOX_SINGLE, 0x17, PULLDOWN_WINDOW, nullptr);
    add_menu_item(0, 0, " Open  ", 'O', 11, 0x10, on_open, 0, 0);
    // Flag 4 keeps the pull-down up while the function runs, but it is closed afterwards: a single
    // Esc then ends the menu.
    add_menu_item(1, 0, " Keep  ", 'K', 12, 4, on_keep, 0, 0);
    // Without function, choosing this item ends run_menu, which returns the tag 13.
    add_menu_item(2, 0, " Quit  ", 'Q', 13, 0, nullptr, 0, 0);
    end_pulldown(11, 8);
    add_menu_item(0, 7, " Tools ", 'T', 20, 1, nullptr, 0, 0);
    // With the default bottom of 8 the border takes rows 3 and 8 and leaves rows 4 to 7, just
    // enough for item rows 0 to 3. A larger value serves to make a window that the screen cannot
    // hold.
    begin_menu(3, 8, tools_bottom, 16, BOX_SINGLE, 0x17, PULLDOWN_WINDOW, nullptr);
    add_menu_item(0, 0, " Alpha ", 'A', 21, 0x10, on_alpha, 0, 0);
    add_menu_item(1, 0, " Beta  ", 'B', 22, 0x10, on_beta, 0, 0);
    add_menu_item(3, 0, " Gamma ", 'G', 23, 0x10, on_gamma, 0, 0);  // row 2 blank
    end_pulldown(21, 0x28);
    add_menu_item(0, 15, " Sample ", 'S', 30, 0, nullptr, 0, 0);
    // Applies to the item added last, so it must directly follow Sample's add_menu_item.
    set_item_hooks(hook_sample);
    add_menu_item(0, 24, " Exit ", 'E', 90, 0, on_exit, 0, 0);
    set_item_hooks(hook_exit);
    // 20 is Tools' tag, so the bar starts on its second item. That is why Enter, Enter runs
    // on_alpha and not on_open.
    end_menu(20, 1, 0, 0, TEXT, LETTER, 0x00, BAR);
}

int key(char c) { return key_for_char(static_cast<unsigned char>(c)); }
int click(int row, int column) { return mouse_event(MOUSE_LEFT, row, column); }

class PlatformMenu : public ::testing::Test {
protected:
    void SetUp() override {
        headless_start();
        events.clear();
        captures.clear();
    }
};

struct MenuCase {
    const char* what;
    // Must be exactly what the menu reads: a key too few throws, a key too many is caught by the
    // check on keys left.
    std::vector<int> keys;
    // Follows from the path along the bar. Three times Left from Tools passes File, which has no
    // hook, then Exit and Sample by wrapping, which gives "hook:exit/1", "hook:sample/1".
    std::vector<std::string> expected_events;
    // The tag of a chosen item without function, such as 30 for Sample, or -1 when Esc ends the
    // menu. Items with a function run it and the menu goes on, so their tags do not appear here.
    int expected_result;
};

// The screen cells of the test tree: bar interior from (2, 1); Tools'
// pull-down interior from (4, 9).
const MenuCase MENU_CASES[] = {
    {"Esc at the bar", {KEY_ESC}, {}, -1},
    {"Enter opens the pull-down, Enter chooses; flag 0x10 runs with the bar only",
     {KEY_ENTER, KEY_ENTER, KEY_ESC}, {"alpha/1"}, -1},
    {"Down on the bar opens the pull-down", {KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_ESC}, {"beta/1"}, -1},
    {"Up on the bar does nothing", {KEY_UP, KEY_ENTER, KEY_ENTER, KEY_ESC}, {"alpha/1"}, -1},
    {"flag 4 runs with the pull-down shown", {key('F'), key('K'), KEY_ESC}, {"keep/2"}, -1},
    {"a pull-down item without function returns its tag", {key('f'), key('q')}, {}, 13},
    {"a letter on the bar runs the hook and then chooses", {key('S')}, {"hook:sample/1"}, 30},
    {"letters ignore case", {key('s')}, {"hook:sample/1"}, 30},
    {"reached by an arrow the item stays highlighted; Enter chooses",
     {KEY_RIGHT, KEY_ENTER}, {"hook:sample/1"}, 30},
    {"a letter on the highlighted item runs its hook again, then chooses",
     {KEY_RIGHT, key('S')}, {"hook:sample/1", "hook:sample/1"}, 30},
    {"a click on the highlighted item runs its hook again, then chooses",
     {KEY_RIGHT, click(2, 17)}, {"hook:sample/1", "hook:sample/1"}, 30},
    {"Exit reached by End, then its letter: the hint again, then the function",
     {KEY_END, key('e'), KEY_ESC}, {"hook:exit/1", "hook:exit/1", "exit/1"}, -1},
    {"Exit by its letter: hook, then the function; the bar stays",
     {key('e'), KEY_ESC}, {"hook:exit/1", "exit/1"}, -1},
    {"Exit by the arrows: hooks on the way, Enter runs it",
     {KEY_RIGHT, KEY_RIGHT, KEY_ENTER, KEY_ESC}, {"hook:sample/1", "hook:exit/1", "exit/1"}, -1},
    {"Left wraps along the bar", {KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_ESC},
     {"hook:exit/1", "hook:sample/1"}, -1},
    {"Right wraps along the bar and the neighbour's hook runs once",
     {KEY_END, KEY_RIGHT, KEY_ESC}, {"hook:exit/1"}, -1},
    {"Home and End", {KEY_END, KEY_HOME, KEY_ENTER, KEY_ENTER, KEY_ESC}, {"hook:exit/1", "open/1"}, -1},
    {"Left out of a pull-down opens the neighbour's pull-down",
     {KEY_ENTER, KEY_LEFT, KEY_DOWN, KEY_ENTER, KEY_ESC}, {"keep/2"}, -1},
    {"moving through items without pull-down keeps opening the next ones",
     {KEY_ENTER, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER, KEY_ESC},
     {"hook:sample/1", "hook:exit/1", "open/1"}, -1},
    {"Right out of a pull-down onto an item without one leaves it closed; Enter chooses",
     {KEY_ENTER, KEY_RIGHT, KEY_ENTER}, {"hook:sample/1"}, 30},
    {"once a pull-down has returned, moving along the bar opens nothing",
     {KEY_ENTER, KEY_ESC, KEY_LEFT, KEY_ESC}, {}, -1},
    {"Esc in a pull-down leaves the bar on its item",
     {KEY_ENTER, KEY_ESC, KEY_RIGHT, KEY_ENTER}, {"hook:sample/1"}, 30},
    {"Up, Down, Home and End wrap and move in a pull-down",
     {KEY_ENTER, KEY_UP, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_END, KEY_HOME,
      KEY_DOWN, KEY_ENTER, KEY_ESC},
     {"gamma/1", "alpha/1", "beta/1"}, -1},
    {"a letter in a pull-down chooses at once", {KEY_ENTER, key('g'), KEY_ESC}, {"gamma/1"}, -1},
    {"a letter nobody has does nothing", {key('z'), KEY_ENTER, key('x'), KEY_ESC, KEY_ESC}, {}, -1},
    {"hot keys run while the menu waits", {KEY_F1, KEY_ENTER, KEY_F1, KEY_ESC, KEY_ESC},
     {"f1/1", "f1/2"}, -1},
    {"a click on a bar item runs its hook and chooses it", {click(2, 17)}, {"hook:sample/1"}, 30},
    {"a click opens a pull-down and chooses in it", {click(2, 9), click(5, 10), KEY_ESC},
     {"beta/1"}, -1},
    {"a click on the bar while a pull-down is open chooses that item",
     {KEY_ENTER, click(2, 3), key('o'), KEY_ESC}, {"open/1"}, -1},
    {"a click on nothing does nothing; the right button is Esc",
     {click(20, 40), mouse_event(MOUSE_RIGHT, 20, 40)}, {}, -1},
    {"the 0x28 pull-down reopens on the item last highlighted",
     {KEY_ENTER, KEY_DOWN, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ESC},
     {"beta/1", "beta/1"}, -1},
    {"the type-8 pull-down opens on its first item every time",
     {key('F'), KEY_DOWN, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ESC}, {"open/1"}, -1},
};

TEST_F(PlatformMenu, KeyScripts) {
    for (const MenuCase& c : MENU_CASES) {
        headless_start();
        events.clear();
        // Has to follow headless_start, which forgets hot keys.
        set_hot_key(KEY_F1, on_f1, 0);
        // Built anew for each case because run_menu releases the tree when it ends.
        define_tree();
        headless_keys(c.keys);
        const int result = run_menu();
        EXPECT_EQ(result, c.expected_result) << c.what;
        EXPECT_EQ(events, c.expected_events) << c.what;
        // -1 alone does not say why the menu ended: code 1 stands for Esc, while failures give 3
        // or 4. A chosen tag leaves 0.
        EXPECT_EQ(kit_error_code(), result == -1 ? 1 : 0) << c.what;
        EXPECT_EQ(headless_keys_left(), 0) << c.what;
        EXPECT_EQ(window_count(), 0) << c.what;
    }
}

TEST_F(PlatformMenu, RememberingLastsForOneRunOnly) {
    define_tree();
    // Two Downs move from Alpha over Beta to Gamma; the first Esc closes the pull-down, the second
    // leaves the bar.
    headless_keys({KEY_ENTER, KEY_DOWN, KEY_DOWN, KEY_ESC, KEY_ESC});
    EXPECT_EQ(run_menu(), -1);
    define_tree();
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ESC});
    EXPECT_EQ(run_menu(), -1);
    // Had the highlight outlived the first run, the second would have opened on Gamma and logged
    // "gamma/1".
    EXPECT_EQ(events, (std::vector<std::string>{"alpha/1"}));
}

TEST_F(PlatformMenu, ItemsAreDrawnWithTheirLetterAndTheHighlight) {
    set_hot_key(KEY_F2, capture_screen, 0);
    define_tree();
    // The first F2 comes while the bar stands alone, the second with Tools open and Beta
    // highlighted, which gives the two captures their order.
    headless_keys({KEY_F2, KEY_ENTER, KEY_DOWN, KEY_F2, KEY_ESC, KEY_ESC});
    EXPECT_EQ(run_menu(), -1);
    ASSERT_EQ(captures.size(), 2u);
    const Capture& bar = captures[0];
    const Capture& pulldown = captures[1];

    // Column 0 lies outside the bar window. Items start at columns 1, 8, 16 and 25, one blank cell
    // apart.
    EXPECT_EQ(bar.rows[2].substr(0, 34), "  File   Tools   Sample   Exit    ");
    EXPECT_EQ(bar.attrs[2][1], TEXT);
    EXPECT_EQ(bar.attrs[2][2], LETTER);  // 'F'
    EXPECT_EQ(bar.attrs[2][3], TEXT);
    // The highlight covers the whole item, its letter 'T' included, which otherwise would show
    // LETTER.
    for (int column = 8; column <= 14; ++column) EXPECT_EQ(bar.attrs[2][column], BAR);
    EXPECT_EQ(bar.attrs[2][17], LETTER);  // 'S' of " Sample "
    EXPECT_EQ(bar.attrs[2][7], 0x13);     // the bar window between the items

    // Tools' pull-down with Beta highlighted; row 2 of its interior blank.
    EXPECT_EQ(pulldown.rows[4].substr(9, 7), " Alpha ");
    EXPECT_EQ(pulldown.attrs[4][10], LETTER);
    for (int column = 9; column <= 15; ++column) EXPECT_EQ(pulldown.attrs[5][column], BAR);
    // Items sit on interior rows 0, 1 and 3, screen rows 4, 5 and 7. The skipped row 6 keeps the
    // window's own attribute.
    EXPECT_EQ(pulldown.rows[6].substr(9, 7), "       ");
    EXPECT_EQ(pulldown.attrs[6][10], PULLDOWN_WINDOW);
    EXPECT_EQ(pulldown.rows[7].substr(9, 7), " Gamma ");
    EXPECT_EQ(pulldown.attrs[7][10], LETTER);
}

TEST_F(PlatformMenu, FailuresReturnMinusOneWithTheirCode) {
    EXPECT_EQ(run_menu(), -1);  // nothing defined
    EXPECT_EQ(kit_error_code(), 4);

    EXPECT_NE(add_menu_item(0, 0, " X ", 'X', 1, 0, nullptr, 0, 0), 0);  // no menu begun
    // The refused item left nothing behind that could be run, so the code is the same as with
    // nothing defined.
    EXPECT_EQ(run_menu(), -1);
    EXPECT_EQ(kit_error_code(), 4);

    // A flag-1 item without its pull-down.
    begin_menu(2, 1, 2, 78, BOX_NONE, 0x03, 0x13, nullptr);
    add_menu_item(0, 0, " File ", 'F', 10, 1, nullptr, 0, 0);
    end_menu(10, 1, 0, 0, TEXT, LETTER, 0, BAR);
    // The gap shows when the menu is run: flag 1 promises a pull-down, but end_menu follows the
    // item directly.
    EXPECT_EQ(run_menu(), -1);
    EXPECT_EQ(kit_error_code(), 4);

    // A pull-down that does not fit on the screen.
    define_tree(30);
    // Right goes to Sample and Left returns to Tools, so Enter asks for the pull-down whose bottom
    // is row 30.
    headless_keys({KEY_RIGHT, KEY_LEFT, KEY_ENTER});
    EXPECT_EQ(run_menu(), -1);
    EXPECT_EQ(kit_error_code(), 3);
    // The bar was open when the pull-down failed; it must be closed on this way out too.
    EXPECT_EQ(window_count(), 0);
    EXPECT_EQ(run_menu(), -1);  // the tree was released
    EXPECT_EQ(kit_error_code(), 4);
}

TEST_F(PlatformMenu, ATreeIsReleasedWhenAHandlerEndsTheProcess) {
    define_tree();
    headless_keys({KEY_ENTER});  // Tools opens, then the script runs dry
    // The exception leaves run_menu from its key read, past the normal return. The tree has to go
    // on that path as well, or the next run would start on the old one instead of reporting code
    // 4.
    EXPECT_THROW(run_menu(), KeyScriptExhausted);
    EXPECT_EQ(run_menu(), -1);
    EXPECT_EQ(kit_error_code(), 4);
}

}  // namespace
