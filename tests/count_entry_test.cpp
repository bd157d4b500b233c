/*
 * Types key sequences into a pair of count fields on the headless screen and checks the numbers
 * returned and the cells painted. The fixture starts the screen and capture before it opens the
 * window that the fields are drawn in.
 */
#include "shell/count_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "platform/kit.h"
#include "tests/screen_capture.h"

namespace {

class CountEntry : public ::testing::Test {
protected:
    void SetUp() override {
        headless_start();
        start_capturing();
        open_window(4, 1, 24, 78, BOX_SINGLE, 0x00, 0x1E);
    }
    void TearDown() override { close_window(); }
};

TEST_F(CountEntry, TypedTextsGiveWholeCounts) {
    struct Case {
        const char* first;
        const char* second;
        int32_t expected_first;
        int32_t expected_second;
    };
    // A minus sign is dropped, reading stops at the comma of "3,5", and text starting with a
    // letter, an empty field or Esc gives 0. Of eight digits the last is lost.
    const Case cases[] = {
        {"-12\r", "7X\r", 12, 7},    {"X7\r", "\r", 0, 0},        {"\x1b", "\x1b", 0, 0},
        {"1000\r", "-999999\r", 1000, 999999}, {"12345678\r", "3,5\r", 1234567, 3},
    };
    for (const Case& c : cases) {
        headless_type(std::string(c.first) + c.second);
        // No expected count is negative, so a -1 left behind would show an output that was never
        // written.
        int32_t first = -1;
        int32_t second = -1;
        read_count_pair(2, 21, first, second);
        EXPECT_EQ(first, c.expected_first) << c.first;
        EXPECT_EQ(second, c.expected_second) << c.second;
        EXPECT_EQ(headless_keys_left(), 0);
    }
}

// Both fields are painted before the first is typed: 8 reverse cells each,
// at window columns 21..28 and 33..40 (screen columns 23 and 35).
TEST_F(CountEntry, BothFieldsShowBeforeTheFirstIsTyped) {
    headless_keys(KeyScript().snapshot().type("5\r9\r"));
    int32_t first = 0;
    int32_t second = 0;
    read_count_pair(2, 21, first, second);
    ASSERT_EQ(snapshots.size(), 1u);
    const std::string& attrs = snapshots[0].attrs[7];
    EXPECT_EQ(attrs.substr(23, 8), std::string(8, '\x70'));
    EXPECT_EQ(attrs.substr(35, 8), std::string(8, '\x70'));
    // Column 31 is the first cell past the field (23 + 8) and keeps the window's own colour.
    EXPECT_EQ(attrs[31], '\x1E');
    take_snapshot();
    EXPECT_EQ(snapshots[1].chars[7].substr(23, 19), "5           9      ");
}

}  // namespace
