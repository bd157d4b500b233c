// File commands end to end on the headless backend: Load, Save, Drive, New
// and the file header.
#include "shell/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "shell/startup.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/dbf.h"

namespace {

bool file_exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::vector<int> typed(const std::string& text) {
    std::vector<int> keys;
    for (unsigned char c : text) keys.push_back(key_for_char(c));
    return keys;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        start_empty_worksheet();
        ASSERT_NE(getcwd(saved_directory_, sizeof saved_directory_), nullptr);
        std::strcpy(saved_start_, start_directory);
        char pattern[] = "/tmp/brivane-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        std::strcpy(start_directory, pattern);
        ASSERT_EQ(chdir(pattern), 0);
        current_drive = HOST_DRIVE;
        set_default_file_name();
    }
    void TearDown() override {
        ASSERT_EQ(chdir(saved_directory_), 0);
        std::strcpy(start_directory, saved_start_);
        std::system(("rm -rf '" + directory_ + "'").c_str());
    }
    // Runs a handler with a key script; false when it was still waiting
    // for a key at the end (the screen then shows where).
    static bool run(void (*handler)(), const std::vector<int>& keys) {
        headless_keys(keys);
        try {
            handler();
        } catch (const KeyScriptExhausted&) {
            return false;
        }
        return headless_keys_left() == 0;
    }
    static bool screen_shows(const std::string& text) { return screen_text().find(text) != std::string::npos; }
    std::string path(const std::string& name) const { return directory_ + "/" + name; }
    void put_two_rows() {
        put_number(0, 0, 1.0f);
        put_text(1, 1, "AB");
        worksheet_modified = 1;
    }
    std::string directory_;
    char saved_directory_[4096];
    char saved_start_[81];
};

TEST_F(FileCommands, HeaderShowsDriveAndPath) {
    std::strcpy(current_file_path, "/data/X.DBF");
    show_file_header();
    EXPECT_EQ(screen_row(0).substr(0, 16), "(C) /data/X.DBF ");
}

TEST_F(FileCommands, LoadAfterTheUnsavedChangesWarning) {
    put_number(0, 0, 5.0f);
    ASSERT_EQ(mkdir(path("data").c_str(), 0755), 0);
    std::strcpy(current_file_path, path("data/sample.dbf").c_str());
    update_extent();
    ASSERT_STREQ(write_dbf_file(), "FILE IS SAVED");
    std::ofstream(path("data/notes.txt")) << "not a table";
    ASSERT_EQ(chdir(path("data").c_str()), 0);
    worksheet_modified = 1;
    std::strcpy(current_file_path, "/elsewhere/OLD.DBF");

    // Esc at the warning: nothing happens.
    EXPECT_TRUE(run(load_worksheet, {KEY_ESC}));
    EXPECT_STREQ(current_file_path, "/elsewhere/OLD.DBF");
    ASSERT_NE(cell_slot(0, 0), nullptr);

    // Enter goes on; the picker lists the lower-case .dbf; its status stays until a key.
    ASSERT_EQ(chdir(path("data").c_str()), 0);
    EXPECT_FALSE(run(load_worksheet, {KEY_ENTER}));
    EXPECT_TRUE(screen_shows("sample.dbf")) << screen_text();
    EXPECT_FALSE(screen_shows("notes.txt"));
    headless_start();
    EXPECT_FALSE(run(load_worksheet, {KEY_ENTER, KEY_ENTER}));
    EXPECT_TRUE(screen_shows("File is loaded")) << screen_text();
    EXPECT_TRUE(screen_shows(" Loading: "));
    EXPECT_EQ(worksheet_modified, 0);
    EXPECT_EQ(std::string(current_file_path), path("data/sample.dbf"));
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), path("data")) << "the file's directory becomes current";
    ASSERT_NE(cell_slot(0, 0), nullptr);
    EXPECT_EQ(cell_slot(0, 0)->value, 5.0f);
}

TEST_F(FileCommands, LoadEndsWithTheHeaderOfTheNewFile) {
    put_number(0, 0, 2.0f);
    std::strcpy(current_file_path, path("ONE.DBF").c_str());
    update_extent();
    ASSERT_STREQ(write_dbf_file(), "FILE IS SAVED");
    clear_worksheet();
    EXPECT_TRUE(run(load_worksheet, {KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(screen_row(0).substr(0, 4 + path("ONE.DBF").size()), "(C) " + path("ONE.DBF"));
}

TEST_F(FileCommands, SaveWithYesWritesTheCurrentFile) {
    put_two_rows();
    std::strcpy(current_file_path, path("KEEP.DBF").c_str());
    EXPECT_FALSE(run(save_worksheet, {key_for_char('y')}));
    EXPECT_TRUE(screen_shows(" Save as: (dBASE3-file)"));
    EXPECT_TRUE(screen_shows("FILE IS SAVED")) << screen_text();
    EXPECT_TRUE(file_exists(path("KEEP.DBF")));
    EXPECT_EQ(worksheet_modified, 0);
}

TEST_F(FileCommands, SaveUnderATypedNameKeepsItsCase) {
    put_two_rows();
    ASSERT_EQ(mkdir(path("my.dir").c_str(), 0755), 0);
    struct Case {
        std::string typed;
        std::string saved;
    } cases[] = {
        {path("My-Data x"), path("My-Data x.DBF")},
        {path("my.dir/x"), path("my.dir/x.DBF")},
        {path("old.txt"), path("old.DBF")},
        {"C:" + path("Drive"), path("Drive.DBF")},
        {"my.dir/rel", path("my.dir/rel.DBF")},
    };
    for (const Case& c : cases) {
        headless_start();
        worksheet_modified = 1;
        EXPECT_TRUE(run(save_worksheet, std::vector<int>{key_for_char('n')} + typed(c.typed) +
                                            std::vector<int>{KEY_ENTER, KEY_ENTER}))
            << c.typed;
        EXPECT_TRUE(file_exists(c.saved)) << c.saved;
        EXPECT_EQ(std::string(current_file_path), c.saved);
        EXPECT_EQ(worksheet_modified, 0);
    }
}

TEST_F(FileCommands, SaveAsksAgainForANameWithoutDirectory) {
    put_two_rows();
    std::string before = current_file_path;
    // A bare name is asked for again; Enter on the empty field closes.
    EXPECT_TRUE(run(save_worksheet, std::vector<int>{key_for_char('N')} + typed("NAME") +
                                        std::vector<int>{KEY_ENTER, KEY_ENTER}));
    EXPECT_FALSE(file_exists(path("NAME.DBF")));
    EXPECT_EQ(std::string(current_file_path), before);
    EXPECT_EQ(worksheet_modified, 1);
}

TEST_F(FileCommands, SaveIntoAMissingDirectory) {
    put_two_rows();
    std::string before = current_file_path;
    EXPECT_FALSE(run(save_worksheet, std::vector<int>{key_for_char('N')} + typed(path("nothere/X")) +
                                         std::vector<int>{KEY_ENTER}));
    EXPECT_TRUE(screen_shows("Directory does not exist !")) << screen_text();
    EXPECT_EQ(std::string(current_file_path), before);
    EXPECT_EQ(worksheet_modified, 1);
}

TEST_F(FileCommands, SaveOfAnEmptyWorksheetDoesNothingButTheFirstCellIsSaved) {
    EXPECT_TRUE(run(save_worksheet, {}));
    EXPECT_EQ(window_count(), 0);
    put_number(0, 0, 7.0f);
    std::strcpy(current_file_path, path("FIRST.DBF").c_str());
    EXPECT_TRUE(run(save_worksheet, {key_for_char('Y'), KEY_ENTER}));
    EXPECT_TRUE(file_exists(path("FIRST.DBF")));
}

TEST_F(FileCommands, SaveEscClosesWithoutSaving) {
    put_two_rows();
    std::strcpy(current_file_path, path("ESC.DBF").c_str());
    EXPECT_TRUE(run(save_worksheet, {KEY_ESC}));
    EXPECT_FALSE(file_exists(path("ESC.DBF")));
    EXPECT_EQ(window_count(), 0);
}

TEST_F(FileCommands, DriveThatCannotBeMadeCurrentLeavesTheDrive) {
    EXPECT_FALSE(run(select_drive, {}));
    EXPECT_TRUE(screen_shows("A:"));
    EXPECT_TRUE(screen_shows("C:"));
    headless_start();
    EXPECT_TRUE(run(select_drive, {KEY_HOME, KEY_ENTER}));
    EXPECT_EQ(current_drive, HOST_DRIVE);
    EXPECT_EQ(screen_row(0).substr(0, 3), "(C)");
    EXPECT_TRUE(run(select_drive, {KEY_ESC}));
    EXPECT_EQ(current_drive, HOST_DRIVE);
}

TEST_F(FileCommands, NewAsksEraseAllAndThenAboutUnsavedChanges) {
    put_two_rows();
    std::strcpy(current_file_path, path("WORK.DBF").c_str());
    EXPECT_FALSE(run(new_worksheet, {}));
    EXPECT_TRUE(screen_shows(" Erase all "));
    headless_start();
    EXPECT_TRUE(run(new_worksheet, {KEY_ENTER}));  // default No
    EXPECT_NE(cell_slot(0, 0), nullptr);
    EXPECT_TRUE(run(new_worksheet, {key_for_char('Y'), KEY_ESC}));  // unsaved changes kept
    EXPECT_NE(cell_slot(0, 0), nullptr);
    EXPECT_TRUE(run(new_worksheet, {key_for_char('Y'), KEY_ENTER}));
    EXPECT_EQ(cell_slot(0, 0), nullptr);
    EXPECT_EQ(worksheet_modified, 0);
    EXPECT_EQ(std::string(current_file_path), path("NONAME.DBF"));
    EXPECT_EQ(screen_row(0).substr(0, 4 + path("NONAME.DBF").size()), "(C) " + path("NONAME.DBF"));
}

}  // namespace
