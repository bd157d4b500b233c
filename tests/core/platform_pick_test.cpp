// Pick lists and the file picker on the headless screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/kit.h"

namespace {

int key(char c) { return key_for_char(static_cast<unsigned char>(c)); }

// Code-page bytes of a screen row, from column to column + width - 1.
std::string cells(int row, int column, int width) {
    std::string text;
    for (int c = column; c < column + width; ++c) text += static_cast<char>(screen_char(row, c));
    return text;
}

std::vector<std::string> numbered(int count) {
    std::vector<std::string> texts;
    // Adding 100 and cutting the first digit pads the number to two places: 5 becomes "105", then
    // "E05". From 100 entries on the texts repeat (750 gives "E50"), so a long list is checked by
    // index.
    for (int i = 0; i < count; ++i) texts.push_back("E" + std::to_string(100 + i).substr(1));
    return texts;
}

std::vector<const char*> list_of(const std::vector<std::string>& texts) {
    // Holds pointers into the caller's strings, which must stay alive and unchanged while the list
    // is in use.
    std::vector<const char*> list;
    for (const std::string& t : texts) list.push_back(t.c_str());
    // The null pointer marks the end; no count is passed to pick_string.
    list.push_back(nullptr);
    return list;
}

// What the screen showed while a list waited (captured by a hot key).
std::vector<std::string> shown_rows;
// -1 means that the last capture found no highlighted row.
int shown_bar_row = -1;
void capture_list() {
    shown_rows.clear();
    shown_bar_row = -1;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        shown_rows.push_back(cells(row, 0, SCREEN_COLS));
        // Column 11 is the first cell inside a list whose border stands at column 10, and 0x70 is
        // the highlight that pick() passes. The file picker tests use other colours and look at
        // shown_rows alone.
        if (screen_attr(row, 11) == 0x70) shown_bar_row = row;
    }
}
constexpr int KEY_F2 = 0x3C00;

class PlatformPick : public ::testing::Test {
protected:
    void SetUp() override {
        headless_start();
        // Must come after headless_start, which clears the hot keys.
        set_hot_key(KEY_F2, capture_list, 0);
    }
    // A list at screen (2, 10) to (8, fitted): five visible rows.
    int pick(const std::vector<std::string>& texts, int initial, const std::vector<int>& keys) {
        headless_keys(keys);
        const auto list = list_of(texts);
        // The border takes rows 2 and 8 and leaves rows 3 to 7 for entries. The -1 asks for a
        // right edge fitted to the longest entry.
        return pick_string(2, 10, 8, -1, BOX_SINGLE, 0x1B, 0x1A, 0x70, list.data(), initial,
                           nullptr);
    }
};

struct PickCase {
    const char* what;
    int initial;
    std::vector<int> keys;
    int expected;
    // Null for cases without F2 in their keys, which have no capture to compare.
    const char* top_row;  // the entry on the list's first row at the F2 capture
};

TEST_F(PlatformPick, MovesAndScrolls) {
    // With 30 entries in five rows the top entry can be 0 to 25. Five Downs from 0 reach the last
    // visible row with the fourth and scroll with the fifth: entry 5 is chosen and E01 is on top.
    // PgDn adds 5, so from 27 it would reach 32 and stops at 29. After End the top is 25, and a
    // click on screen row 4, the second row of the list, chooses 26.
    const PickCase cases[] = {
        {"Enter on the initial entry", 3, {KEY_F2, KEY_ENTER}, 3, " E00 "},
        {"Esc", 3, {KEY_DOWN, KEY_ESC}, -1, nullptr},
        {"initial beyond the end is the last", 99, {KEY_F2, KEY_ENTER}, 29, " E25 "},
        {"negative initial is the first", -4, {KEY_ENTER}, 0, nullptr},
        {"Down past the last visible row scrolls by one", 0,
         {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_F2, KEY_ENTER}, 5, " E01 "},
        {"Up at the top stays", 0, {KEY_UP, KEY_ENTER}, 0, nullptr},
        {"Down at the end stays", 29, {KEY_DOWN, KEY_ENTER}, 29, nullptr},
        {"PgDn moves a page", 0, {KEY_PGDN, KEY_F2, KEY_ENTER}, 5, " E05 "},
        {"PgDn near the end stops at the last", 27, {KEY_PGDN, KEY_F2, KEY_ENTER}, 29, " E25 "},
        {"PgUp moves a page back", 12, {KEY_PGUP, KEY_ENTER}, 7, nullptr},
        {"PgUp near the top stops at the first", 2, {KEY_PGUP, KEY_F2, KEY_ENTER}, 0, " E00 "},
        {"End and Home", 4, {KEY_END, KEY_F2, KEY_HOME, KEY_ENTER}, 0, " E25 "},
        {"a click chooses the entry under it", 0, {KEY_END, mouse_event(MOUSE_LEFT, 4, 12)}, 26, nullptr},
        {"a click outside the list does nothing", 0, {mouse_event(MOUSE_LEFT, 20, 40), KEY_ENTER}, 0, nullptr},
        {"the right button is Esc", 0, {mouse_event(MOUSE_RIGHT, 20, 40)}, -1, nullptr},
    };
    for (const PickCase& c : cases) {
        // The fixture runs SetUp once per test, so each further case has to start afresh by hand.
        SetUp();
        // SetUp leaves the last capture in place; without this a case whose F2 did nothing would
        // be compared with an earlier picture.
        shown_rows.clear();
        EXPECT_EQ(pick(numbered(30), c.initial, c.keys), c.expected) << c.what;
        if (c.top_row != nullptr) {
            ASSERT_FALSE(shown_rows.empty()) << c.what;
            // Screen row 3 is the list's first row. The five cells from column 11 are a margin,
            // the three-character entry and a margin.
            EXPECT_EQ(shown_rows[3].substr(11, 5), c.top_row) << c.what;
        }
        EXPECT_EQ(window_count(), 0) << c.what;
        EXPECT_EQ(headless_keys_left(), 0) << c.what;
    }
}

TEST_F(PlatformPick, LettersJumpToTheNextEntryBeginningWithThem) {
    const std::vector<std::string> fruit = {"apple", "Banana", "berry", "cherry", "avocado"};
    // The search ignores case and starts after the current entry: 'b' from 0 finds Banana, a
    // second one moves on to berry, and from there it passes the end and returns to Banana. A
    // letter that no entry begins with leaves the bar where it is.
    EXPECT_EQ(pick(fruit, 0, {key('b'), KEY_ENTER}), 1);
    EXPECT_EQ(pick(fruit, 0, {key('B'), key('b'), KEY_ENTER}), 2);
    EXPECT_EQ(pick(fruit, 2, {key('b'), KEY_ENTER}), 1);  // wraps
    EXPECT_EQ(pick(fruit, 1, {key('a'), KEY_ENTER}), 4);
    EXPECT_EQ(pick(fruit, 4, {key('a'), KEY_ENTER}), 0);
    EXPECT_EQ(pick(fruit, 3, {key('z'), KEY_ENTER}), 3);
    // End must reach the last of 751 entries, index 750, so no smaller limit may cut the list.
    EXPECT_EQ(pick(numbered(751), 0, {KEY_END, KEY_ENTER}), 750);
}

TEST_F(PlatformPick, WindowFitsTheLongestEntryAndAShortList) {
    const std::string before = screen_text();
    EXPECT_EQ(pick({"A:", "B:", "LONGEST"}, 1, {KEY_F2, KEY_ENTER}), 1);
    ASSERT_EQ(shown_rows.size(), 25u);
    // Border from row 2 to row 6 (three entries), columns 10 to 20.
    EXPECT_EQ(shown_rows[3].substr(10, 11), "\xB3 A:      \xB3");
    // The longest entry has 7 characters; with two margins and two borders the window is 11 wide,
    // columns 10 to 20.
    EXPECT_EQ(shown_rows[5].substr(10, 11), "\xB3 LONGEST \xB3");
    EXPECT_EQ(static_cast<unsigned char>(shown_rows[6][10]), 0xC0);  // bottom-left corner
    EXPECT_EQ(shown_rows[7].substr(10, 11), std::string(11, ' '));
    EXPECT_EQ(static_cast<unsigned char>(shown_rows[2][21]), ' ');
    // Entry 1 stands on the second list row, screen row 3 + 1.
    EXPECT_EQ(shown_bar_row, 4);
    EXPECT_EQ(screen_text(), before);

    // A list that does not fit to the right stands against the right edge.
    headless_keys({KEY_F2, KEY_ENTER});
    const char* wide[] = {"0123456789", nullptr};
    // Ten characters need 14 cells. From column 75 they would run to 88, so the window moves left
    // to columns 66 to 79.
    EXPECT_EQ(pick_string(2, 75, 8, -1, BOX_SINGLE, 0x1B, 0x1A, 0x70, wide, 0, nullptr), 0);
    EXPECT_EQ(shown_rows[3].substr(66, 14), "\xB3 0123456789 \xB3");

    const char* empty[] = {nullptr};
    // The script is used up by now, so a list that waited for a key would throw; an empty one
    // returns at once.
    EXPECT_EQ(pick_string(2, 10, 8, -1, BOX_SINGLE, 0x1B, 0x1A, 0x70, empty, 0, nullptr), -1);
    EXPECT_EQ(window_count(), 0);
}

TEST_F(PlatformPick, AWindowThatCannotOpenIsToldApartFromEsc) {
    const char* list[] = {"A", nullptr};
    EXPECT_EQ(pick_string(30, 10, 40, -1, BOX_SINGLE, 0x1B, 0x1A, 0x70, list, 0, nullptr), -1);
    // Both failure and Esc return -1, and the code tells them apart: 3 for a window that cannot
    // open, 0 for Esc.
    EXPECT_EQ(kit_error_code(), 3);
    headless_keys({KEY_ESC});
    EXPECT_EQ(pick_string(2, 10, 8, -1, BOX_SINGLE, 0x1B, 0x1A, 0x70, list, 0, nullptr), -1);
    EXPECT_EQ(kit_error_code(), 0);
}

// A scratch directory made current for the test, restored afterwards.
class PlatformPickFile : public PlatformPick {
protected:
    void SetUp() override {
        PlatformPick::SetUp();
        // Taken before the directory changes, since TearDown needs it to go back.
        saved = std::filesystem::current_path();
        // The process id keeps test processes running at the same time out of each other's files.
        root = std::filesystem::temp_directory_path() / ("brivane-pick-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "sub");
        // Chosen to try the filter and the names: both cases of the extension, one that does not
        // match, a hidden file that must not be listed, a name in UTF-8 and one with a byte that
        // is not valid UTF-8.
        for (const char* name : {"a.dbf", "B.DBF", "c.txt", ".hidden.dbf", "sub/deep.DBF",
                                 "sub/\xC3\xB8l.dbf", "sub/\xFF.dbf"})
            std::ofstream(root / name) << "x";
        std::filesystem::current_path(root);
    }
    void TearDown() override {
        // Leaves the scratch directory before it is deleted.
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(root);
    }
    const char* pick_dbf(const std::vector<int>& keys) {
        headless_keys(keys);
        return pick_file(1, 10, 20, 60, BOX_SINGLE, 0x70, 0x71, 0x5E, 1, "*.DBF", nullptr);
    }
    std::filesystem::path saved;
    std::filesystem::path root;
};

TEST_F(PlatformPickFile, ListsDirectoriesAndMatchingFilesAndReturnsAnAbsolutePath) {
    // Enter without a move chooses a.dbf: the bar starts on the first file, not on ".." or the
    // subdirectory above it.
    const char* chosen = pick_dbf({KEY_F2, KEY_ENTER});
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), (root / "a.dbf").string());
    EXPECT_EQ(std::filesystem::current_path(), root);
    // "..", the subdirectory, then the files matching without regard to case.
    EXPECT_EQ(shown_rows[2].substr(11, 8), " ..     ");
    EXPECT_EQ(shown_rows[3].substr(11, 8), " sub/   ");
    EXPECT_EQ(shown_rows[4].substr(11, 8), " a.dbf  ");
    EXPECT_EQ(shown_rows[5].substr(11, 8), " B.DBF  ");
    // The list is shorter than the window: the window ends below it.
    EXPECT_EQ(shown_rows[6].substr(11, 8), std::string(8, '\xC4'));
    // The window was allowed to reach row 20 but ends at row 6, below its four entries.
    EXPECT_EQ(shown_rows[7].substr(11, 8), std::string(8, ' '));
    EXPECT_NE(shown_rows[1].find(" " + root.string() + " "), std::string::npos);  // the title
}

TEST_F(PlatformPickFile, EntersDirectoriesAndGoesBackUp) {
    // Up from a.dbf lands on sub/ and Enter lists it; End then goes to the last name there.
    const char* chosen = pick_dbf({KEY_UP, KEY_ENTER, KEY_F2, KEY_END, KEY_ENTER});
    ASSERT_NE(chosen, nullptr);
    // The host name comes back exactly; the screen shows it in code page 865.
    EXPECT_EQ(std::string(chosen), (root / "sub" / "\xFF.dbf").string());
    EXPECT_EQ(shown_rows[3].substr(11, 10), " deep.DBF ");
    EXPECT_EQ(shown_rows[4].substr(11, 7), " \x9Bl.dbf");
    // The byte 0xFF cannot be decoded and is drawn as '?', so the returned path cannot be rebuilt
    // from the screen text.
    EXPECT_EQ(shown_rows[5].substr(11, 7), " ?.dbf ");
    EXPECT_NE(shown_rows[1].find((root / "sub").string()), std::string::npos);
    EXPECT_EQ(std::filesystem::current_path(), root);

    // Inside sub, Home is ".." and Enter goes back up, where End is B.DBF.
    chosen = pick_dbf({KEY_UP, KEY_ENTER, KEY_HOME, KEY_ENTER, KEY_END, KEY_ENTER});
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), (root / "B.DBF").string());

    EXPECT_EQ(pick_dbf({KEY_HOME, KEY_ENTER, KEY_ESC}), nullptr);  // Esc in the parent
    EXPECT_EQ(std::filesystem::current_path(), root);
    EXPECT_EQ(window_count(), 0);
}

TEST_F(PlatformPickFile, ANameAsLongAsTheHostTakesIsChosen) {
    // 254 bytes, one below the 255 that common Linux file systems allow for a name.
    const std::string name = std::string(250, 'n') + ".dbf";
    std::ofstream(root / name) << "x";
    const char* chosen = pick_dbf({KEY_END, KEY_F2, KEY_ENTER});
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), (root / name).string());
    EXPECT_EQ(headless_beep_count(), 0);
    // Its entry, 47 cells between the margins, shows the end of the name.
    EXPECT_EQ(shown_rows[6].substr(11, 49), " ..." + std::string(40, 'n') + ".dbf ");
}

}  // namespace
