// File names between the host (UTF-8) and the screen (code page 865).
#include "platform/host_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostNames, ShownWithTheirOwnLettersWhereTheCodePageHasThem) {
    struct Case {
        std::string host;
        std::string shown;
    } cases[] = {
        {"/data/plain.DBF", "/data/plain.DBF"},
        {"/data/sm\u00F8rbr\u00F8d \u00C5r \u00E6.dbf", "/data/sm\x9B" "rbr\x9B" "d \x8Fr \x91.dbf"},
        {"/\u00B5g/x", "/\xE6g/x"},
        {"/\u65E5\u672C/x", "/?" "?/x"},          // no code page 865 form
        {"/bad\xFF\xC3/x", "/bad?" "?/x"},          // no UTF-8 at all
        {"/tab\there", "/tab?here"},             // a control byte is not shown as a symbol
    };
    for (const Case& c : cases) EXPECT_EQ(host_name_to_screen(c.host), c.shown) << c.host;
}

TEST(HostNames, TypedNordicLettersBecomeUtf8AndComeBack) {
    const std::string typed = "/home/Bj\x9Brn/\x86r \x92\x9D.dbf";
    const std::string host = screen_text_to_host_name(typed);
    EXPECT_EQ(host, "/home/Bj\u00F8rn/\u00E5r \u00C6\u00D8.dbf");
    EXPECT_EQ(host_name_to_screen(host), typed);
}

TEST(HostNames, APathTooWideShowsItsEndAfterDots) {
    const std::string path = "/srv/a-long-directory/sm\u00F8rbr\u00F8d.DBF";  // 34 cells on screen
    struct Case {
        int width;
        std::string shown;
    } cases[] = {
        {80, "/srv/a-long-directory/sm\x9B" "rbr\x9B" "d.DBF"},
        {34, "/srv/a-long-directory/sm\x9B" "rbr\x9B" "d.DBF"},
        {33, ".../a-long-directory/sm\x9B" "rbr\x9B" "d.DBF"},
        {15, "...sm\x9B" "rbr\x9B" "d.DBF"},
        {3, "DBF"},
        {0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path_for_screen(path, c.width), c.shown) << c.width;
        EXPECT_LE(path_for_screen(path, c.width).size(), static_cast<std::size_t>(c.width));
    }
}

}  // namespace
