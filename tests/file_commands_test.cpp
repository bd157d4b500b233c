// File commands end to end on the headless backend: Load, Save, Drive, New
// and the file header.
#include "shell/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/kit.h"
#include "shell/editor.h"
#include "shell/handlers.h"
#include "shell/startup.h"
#include "tests/program_session.h"
#include "tests/worksheet_fixture.h"
#include "worksheet/dbf.h"
#include "tests/screen_capture.h"

namespace {

// A file that cannot be opened gives an empty string, so a comparison with expected contents fails
// and does not stop the test.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True for a directory as well as for a file, since it asks just whether the path can be looked
// up.
bool file_exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

class FileCommands : public ::testing::Test {
protected:
    // Gives each test its own empty directory. The old working directory and start_directory are
    // saved before either is changed, and set_default_file_name comes after chdir because the
    // default name is built from the current directory.
    void SetUp() override {
        start_empty_worksheet();
        ASSERT_NE(getcwd(saved_directory_, sizeof saved_directory_), nullptr);
        std::strcpy(saved_start_, start_directory);
        // mkdtemp writes the created name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/brivane-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        std::strcpy(start_directory, pattern);
        ASSERT_EQ(chdir(pattern), 0);
        current_drive = HOST_DRIVE;
        set_default_file_name();
    }
    void TearDown() override {
        // The directory is left before it is deleted; otherwise the getcwd in the next SetUp would
        // fail in a removed directory.
        ASSERT_EQ(chdir(saved_directory_), 0);
        std::strcpy(start_directory, saved_start_);
        std::system(("rm -rf '" + directory_ + "'").c_str());
    }
    // A screen row as its bytes, one per column.
    static std::string row_bytes(int row) {
        // One byte per column makes an offset found in this string a screen column. A UTF-8 text
        // would shift the offsets after the first letter outside ASCII.
        std::string bytes;
        for (int column = 0; column < 80; ++column) bytes += static_cast<char>(screen_char(row, column));
        return bytes;
    }
    // The attribute where text starts on a row, or -1 when the row does not show it.
    static int attr_of(int row, const std::string& text) {
        std::size_t column = row_bytes(row).find(text);
        // -1 matches no attribute, so a missing text fails the same check as a wrong colour.
        return column == std::string::npos ? -1 : screen_attr(row, static_cast<int>(column));
    }
    std::string path(const std::string& name) const { return directory_ + "/" + name; }
    // The number and the text go to different columns, so no column is mixed and the editor closes
    // without its warning. The flag is set by hand because these cells do not come from the
    // editor.
    void put_two_rows() {
        put_number(0, 0, 1.0f);
        put_text(1, 1, "AB");
        worksheet_modified = 1;
    }
    std::string directory_;
    char saved_directory_[4096];
    char saved_start_[sizeof start_directory];
};

TEST_F(FileCommands, HeaderShowsDriveAndPathAndClearsTheRowsAroundTheBar) {
    // Old text is put on rows 0 to 6 first, so that a row the header clears can be told from one
    // that it leaves alone.
    for (int row = 0; row <= 6; ++row) {
        move_console_cursor(row, 0);
        write_console_text("old text on this row");
    }
    std::strcpy(current_file_path, "/data/X.DBF");
    show_file_header();
    // "(C) /data/X.DBF" has 15 characters; with 65 blanks the whole row of 80 is checked.
    EXPECT_EQ(screen_row(0), "(C) /data/X.DBF" + std::string(65, ' '));
    for (int row : {1, 3, 4, 5}) EXPECT_EQ(screen_row(row), std::string(80, ' ')) << row;
    for (int row : {2, 6}) EXPECT_EQ(screen_row(row).substr(0, 8), "old text") << "row " << row << " is kept";
}

TEST_F(FileCommands, LoadAfterTheUnsavedChangesWarning) {
    put_number(0, 0, 5.0f);
    ASSERT_EQ(mkdir(path("data").c_str(), 0755), 0);
    std::strcpy(current_file_path, path("data/sample.dbf").c_str());
    // The cells were placed directly, so the used extent is brought up to date before the writer
    // is called without its handler.
    update_extent();
    ASSERT_STREQ(write_dbf_file(), "FILE IS SAVED");
    std::ofstream(path("data/notes.txt")) << "not a table";
    ASSERT_EQ(chdir(path("data").c_str()), 0);
    // The flag makes Load ask first, and the path below matches no file here, so it shows whether
    // Load has changed the name.
    worksheet_modified = 1;
    std::strcpy(current_file_path, "/elsewhere/OLD.DBF");

    // The warning sounds the bell; Esc there: nothing happens.
    EXPECT_FALSE(run_handler(load_worksheet, {}));
    EXPECT_TRUE(screen_shows("Make sure, file is saved !")) << screen_text();
    EXPECT_EQ(headless_beep_count(), 1);
    headless_start();
    EXPECT_TRUE(run_handler(load_worksheet, {KEY_ESC}));
    EXPECT_STREQ(current_file_path, "/elsewhere/OLD.DBF");
    ASSERT_NE(cell_slot(0, 0), nullptr);

    // Enter goes on; the picker lists the lower-case .dbf; its status stays until a key.
    ASSERT_EQ(chdir(path("data").c_str()), 0);
    EXPECT_FALSE(run_handler(load_worksheet, {KEY_ENTER}));
    EXPECT_TRUE(screen_shows("sample.dbf")) << screen_text();
    EXPECT_FALSE(screen_shows("notes.txt"));
    headless_start();
    // The first Enter answers the warning and the second takes the file. No key is left to close
    // the status, so the window can still be read.
    EXPECT_FALSE(run_handler(load_worksheet, {KEY_ENTER, KEY_ENTER}));
    // The window at rows 10-15: the title, the path on its row 1, the status on its row 3.
    EXPECT_EQ(attr_of(10, " Loading: "), 0x1F) << screen_text();
    // The path is wider than the window: its end shows after "...".
    const std::string chosen = path("data/sample.dbf");
    // The line is 38 columns wide: three dots and the last 35 characters of the path.
    EXPECT_EQ(row_bytes(12).substr(21, 38), "..." + chosen.substr(chosen.size() - 35)) << screen_text();
    EXPECT_EQ(attr_of(12, "..."), 0x70);
    EXPECT_EQ(attr_of(14, "File is loaded"), 0x1A);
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
    // clear_worksheet has left no unsaved changes to warn about, so here the first Enter already
    // picks the file and the second closes the status.
    EXPECT_TRUE(run_handler(load_worksheet, {KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(screen_row(0).substr(0, 4 + path("ONE.DBF").size()), "(C) " + path("ONE.DBF"));
}

// A table of one N field of width 1 with rows records of "1".
void write_table(const std::string& file, int rows) {
    // This part has no zero byte, so a literal will do. The parts with zeros are appended as lists
    // of characters or as filled strings, because a literal would end at its first zero.
    std::string bytes = "\x03\x7C\x01\x01";
    // The record count goes low byte first: 300 rows would be stored as 44 and 1, since 1 * 256 +
    // 44 = 300.
    bytes += {static_cast<char>(rows & 0xFF), static_cast<char>((rows >> 8) & 0xFF), 0, 0};
    // 65 is the length of all that precedes the records: 32 bytes of header, 32 for the one field
    // and 1 end byte. 2 is the length of a record, a blank and one digit. Both must change with
    // the field list.
    bytes += {65, 0, 2, 0};
    bytes += std::string(20, '\0');
    std::string field(32, '\0');
    field[0] = 'X';
    field[11] = 'N';
    field[16] = 1;
    bytes += field + "\x0D";
    // The blank in front is the record's deletion mark, here not deleted; the digit fills the
    // field of width 1.
    for (int r = 0; r < rows; ++r) bytes += " 1";
    bytes += "\x1A";
    std::ofstream(file, std::ios::binary) << bytes;
}

// Counts the calls of the probe below. It is global because the probe is passed as a plain
// function, and it has to be 0 before each load that uses the probe.
int memory_looks = 0;
// The first call reports 1000 above the limit and later calls exactly the limit. Reaching the
// limit must therefore already stop the load, after at least one cell has been read.
unsigned long memory_for_a_few_cells() { return ++memory_looks == 1 ? LOW_MEMORY_LIMIT + 1000 : LOW_MEMORY_LIMIT; }

TEST_F(FileCommands, LoadThatStopsShowsItsStatusAndLeavesTheDefaultName) {
    // One row more than the worksheet holds: this load is refused as a whole and leaves no cell,
    // unlike the one that runs out of memory below.
    write_table(path("BIG.DBF"), MAX_ROWS + 1);
    EXPECT_FALSE(run_handler(load_worksheet, {KEY_ENTER}));
    EXPECT_EQ(attr_of(14, "Too many rows"), 0x1A) << screen_text();
    headless_start();
    EXPECT_TRUE(run_handler(load_worksheet, {KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(cell_slot(0, 0), nullptr);
    EXPECT_EQ(screen_row(0).substr(0, 4 + path("NONAME.DBF").size()), "(C) " + path("NONAME.DBF"));

    // Memory running low: what was read stays, under the default name.
    std::remove(path("BIG.DBF").c_str());
    // Exactly MAX_ROWS records fit, so low memory is the one reason left for this load to stop.
    write_table(path("LONG.DBF"), MAX_ROWS);
    memory_looks = 0;
    set_dbf_memory_probe(memory_for_a_few_cells);
    headless_start();
    EXPECT_FALSE(run_handler(load_worksheet, {KEY_ENTER}));
    // The probe is taken out before the checks, so that a failing one cannot leave it in place for
    // later tests.
    set_dbf_memory_probe(nullptr);
    EXPECT_EQ(attr_of(14, "Out of memory !"), 0x1A) << screen_text();
    ASSERT_NE(cell_slot(0, 0), nullptr);
    // The first cell present and the last row missing show that the load stopped part of the way.
    EXPECT_EQ(cell_slot(MAX_ROWS - 1, 0), nullptr);
    EXPECT_EQ(worksheet_modified, 0);
    EXPECT_EQ(std::string(current_file_path), path("NONAME.DBF"));
}

TEST_F(FileCommands, SaveWithYesWritesTheCurrentFile) {
    put_two_rows();
    std::strcpy(current_file_path, path("KEEP.DBF").c_str());
    // Without an answer the window stays open: title on screen row 10, path on row 12 and question
    // on row 14, where the status appears later.
    EXPECT_FALSE(run_handler(save_worksheet, {}));
    EXPECT_EQ(attr_of(10, " Save as: (dBASE3-file)"), 0x1F) << screen_text();
    EXPECT_EQ(attr_of(12, path("KEEP.DBF")), 0x70);
    EXPECT_EQ(attr_of(14, "[Yes,No]?"), 0x1A);
    headless_start();
    // The y saves at once; false comes from the status, which waits for a key that the script does
    // not have.
    EXPECT_FALSE(run_handler(save_worksheet, {key_for_char('y')}));
    EXPECT_EQ(attr_of(14, "FILE IS SAVED"), 0x1A) << screen_text();
    EXPECT_TRUE(file_exists(path("KEEP.DBF")));
    EXPECT_EQ(worksheet_modified, 0);
}

TEST_F(FileCommands, SaveThatFailsSaysSoAndKeepsTheChanges) {
    put_two_rows();
    // A plain file stands where the path needs a directory, so the open fails whatever rights the
    // user running the test has.
    std::ofstream(path("plain")) << "a file, not a directory";
    std::strcpy(current_file_path, path("plain/X.DBF").c_str());
    EXPECT_FALSE(run_handler(save_worksheet, {key_for_char('Y')}));
    EXPECT_EQ(attr_of(14, "Cannot open file !"), 0x1A) << screen_text();
    // The flag must stay set after a failed save, or Load and New would drop the changes without a
    // warning.
    EXPECT_EQ(worksheet_modified, 1);
    EXPECT_EQ(std::string(current_file_path), path("plain/X.DBF"));
}

TEST_F(FileCommands, SaveUnderATypedNameKeepsItsCase) {
    put_two_rows();
    ASSERT_EQ(mkdir(path("my.dir").c_str(), 0755), 0);
    // typed is what goes into the name field, saved the host path that must exist afterwards and
    // become current_file_path.
    struct Case {
        std::string typed;
        std::string saved;
    } cases[] = {
        {path("My-Data x"), path("My-Data x.DBF")},
        {path("my.dir/x"), path("my.dir/x.DBF")},
        {path("old.txt"), path("old.DBF")},
        {"C:" + path("Drive"), path("Drive.DBF")},
        {"my.dir/rel", path("my.dir/rel.DBF")},
        // An extension "dbf" in any case stays as typed: that file is replaced.
        {path("mixed.dbf"), path("mixed.dbf")},
        {path("Other.DbF"), path("Other.DbF")},
        {path("end."), path("end.DBF")},
    };
    std::ofstream(path("mixed.dbf")) << "the file to replace";
    for (const Case& c : cases) {
        headless_start();
        // The save before this one has cleared the flag; setting it again lets the check at the
        // end of the pass see this save clear it.
        worksheet_modified = 1;
        // n declines the current name, enter_text gives the new one, and the last Enter closes the
        // status, which is why the handler must finish.
        EXPECT_TRUE(run_handler(save_worksheet, KeyScript().type("n").enter_text(c.typed).press(KEY_ENTER)))
            << c.typed;
        EXPECT_TRUE(file_exists(c.saved)) << c.saved;
        EXPECT_EQ(std::string(current_file_path), c.saved);
        EXPECT_EQ(worksheet_modified, 0);
    }
    EXPECT_FALSE(file_exists(path("mixed.DBF")));
    EXPECT_FALSE(file_exists(path("Other.DBF")));
    // The replaced file lives on under the extension BAK with its old contents, which shows that
    // the save hit "mixed.dbf" itself and not a second file.
    EXPECT_EQ(read_bytes(path("mixed.BAK")), "the file to replace");
}

TEST_F(FileCommands, TheSaveNameFieldScrollsAndTakesANameLongerThanItsCells) {
    put_two_rows();
    // With the test directory in front the name has 86 characters, far more than the field can
    // show at once.
    const std::string typed = path(std::string(50, 'n') + "-Long Name");
    // One snapshot is taken after the typing, the other after the last letter was replaced by E.
    // The single Enter saves and leaves the status on the screen.
    EXPECT_FALSE(run_handler(save_worksheet, KeyScript().type("N").type(typed).snapshot().press(KEY_BACKSPACE)
                                                 .type("E").snapshot().press(KEY_ENTER)));
    ASSERT_EQ(snapshots.size(), 2u);
    // Row 1 of the window, from its column 1: the last 36 characters typed.
    EXPECT_EQ(snapshots[0].chars[12].substr(22, 37), typed.substr(typed.size() - 36) + " ");
    // 35 of the old characters and the new E make 36 again: after the Backspace and the E the
    // field has scrolled back to the same place.
    EXPECT_EQ(snapshots[1].chars[12].substr(22, 37), typed.substr(typed.size() - 36, 35) + "E ");
    EXPECT_EQ(snapshots[1].attrs[12][22], 0x70);
    const std::string saved = typed.substr(0, typed.size() - 1) + "E.DBF";
    EXPECT_TRUE(file_exists(saved)) << saved;
    EXPECT_EQ(std::string(current_file_path), saved);
    EXPECT_EQ(worksheet_modified, 0);
    // The completed name shows its end after "...", the status below it.
    EXPECT_EQ(row_bytes(12).substr(21, 38), " ..." + saved.substr(saved.size() - 34)) << screen_text();
    EXPECT_NE(screen_row(14).find("FILE IS SAVED"), std::string::npos) << screen_text();
}

TEST_F(FileCommands, NordicLettersTypedMakeAUtf8NameShownWithItsOwnLetters) {
    put_two_rows();
    // Code page 865: 0x9B is the small o with stroke, 0x86 the small a with ring.
    EXPECT_TRUE(run_handler(save_worksheet,
                            KeyScript().type("N").enter_text(directory_ + "/Sm\x9B" "rbr\x9B" "d p\x86 ").press(KEY_ENTER)));
    const std::string host_name = path("Sm\u00F8rbr\u00F8d p\u00E5 .DBF");
    EXPECT_TRUE(file_exists(host_name)) << host_name;
    EXPECT_EQ(std::string(current_file_path), host_name);
    show_file_header();
    // The part after the directory is 17 columns wide, a slash included, since each letter is one
    // code-page byte. In UTF-8 it would be 20 bytes, because three of its letters take two.
    EXPECT_EQ(row_bytes(0).substr(0, 4 + directory_.size() + 17), "(C) " + directory_ + "/Sm\x9B" "rbr\x9B" "d p\x86 .DBF");
    // The picker lists it with the same letters and loads it.
    clear_worksheet();
    worksheet_modified = 0;
    EXPECT_TRUE(run_handler(load_worksheet, {KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(std::string(current_file_path), host_name);
    ASSERT_NE(cell_slot(0, 0), nullptr);
}

TEST_F(FileCommands, ANameWithoutACodePageFormOpensByItsExactHostName) {
    put_number(0, 0, 3.0f);
    const std::string host_name = path("\u65E5\u672C \u00B5.dbf");  // two CJK letters, a blank, micro sign
    std::strcpy(current_file_path, host_name.c_str());
    update_extent();
    ASSERT_STREQ(write_dbf_file(), "FILE IS SAVED");
    clear_worksheet();
    EXPECT_FALSE(run_handler(load_worksheet, {}));
    // The two letters without a code-page form show as question marks. Such a text cannot be
    // turned back into the file name, so the picker has to keep the host name beside the one it
    // shows.
    EXPECT_TRUE(screen_shows("?? \u00B5.dbf")) << screen_text();  // the micro sign is in code page 865
    headless_start();
    EXPECT_TRUE(run_handler(load_worksheet, {KEY_ENTER, KEY_ENTER}));
    EXPECT_EQ(std::string(current_file_path), host_name);
    ASSERT_NE(cell_slot(0, 0), nullptr);
    EXPECT_EQ(cell_slot(0, 0)->value, 3.0f);
    // Saved again with Yes: the same file, no other.
    put_number(1, 0, 4.0f);
    EXPECT_TRUE(run_handler(save_worksheet, {key_for_char('Y'), KEY_ENTER}));
    // The BAK file appears when an existing file is replaced, so it shows that the save went to
    // the very same name.
    EXPECT_TRUE(file_exists(path("\u65E5\u672C \u00B5.BAK")));
}

// A directory whose path is longer than a DOS path could be, nested below
// the test directory.
std::string make_deep_directory(const std::string& base) {
    std::string deep = base;
    for (int level = 0; level < 6; ++level) {
        // Each level adds a slash and 40 equal letters, a to f, so six levels add 246 characters
        // to the base.
        deep += "/" + std::string(40, static_cast<char>('a' + level));
        // An empty result tells the caller that a level could not be made; the callers' checks on
        // the length or on chdir then fail.
        if (mkdir(deep.c_str(), 0755) != 0) return "";
    }
    return deep;
}

TEST_F(FileCommands, DeepDirectoriesKeepTheirWholePaths) {
    const std::string deep = make_deep_directory(directory_);
    ASSERT_GT(deep.size(), 240u);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    // Called after chdir, since it takes the directory that is current at that moment.
    set_default_file_name();
    EXPECT_EQ(std::string(current_file_path), deep + "/NONAME.DBF");
    put_two_rows();
    EXPECT_TRUE(run_handler(save_worksheet, {key_for_char('Y'), KEY_ENTER}));
    EXPECT_TRUE(file_exists(deep + "/NONAME.DBF"));
    // The picker takes a file there, and Load makes its directory current.
    ASSERT_EQ(chdir(directory_.c_str()), 0);
    std::string picked;
    KeyScript into_deep;
    // Entry 0 is "..", and entry 1 is the one subdirectory at each level.
    for (int level = 0; level < 6; ++level) into_deep.choose_entry(1);  // past ".."
    // The save above cleared the flag, so no warning takes a key: the first Enter picks the file
    // and the second closes the status.
    EXPECT_TRUE(run_handler(load_worksheet, into_deep.press(KEY_ENTER).press(KEY_ENTER)));
    EXPECT_EQ(std::string(current_file_path), deep + "/NONAME.DBF");
    char now[PATH_MAX];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), deep);
    ASSERT_NE(cell_slot(1, 1), nullptr);
    // Typed: a name in the deep directory, longer than the field.
    EXPECT_TRUE(run_handler(save_worksheet, KeyScript().type("N").enter_text(deep + "/typed").press(KEY_ENTER)));
    EXPECT_TRUE(file_exists(deep + "/typed.DBF"));
}

TEST_F(FileCommands, StartUpInADeepDirectoryKeepsItsWholePath) {
    const std::string deep = make_deep_directory(directory_);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    // No keys are needed: start_directory and the default name are set on the way to the first
    // wait for input.
    ASSERT_EQ(run_program({}), STILL_RUNNING);
    EXPECT_EQ(std::string(start_directory), deep);
    EXPECT_EQ(std::string(current_file_path), deep + "/NONAME.DBF");
}

TEST_F(FileCommands, PathsTooLongForTheirPlaceShowTheirEnd) {
    // 104 characters, too long for all three places below. The path need not exist, as it is shown
    // here and not opened.
    const std::string long_path = "/" + std::string(90, 'd') + "/The File.DBF";
    std::strcpy(current_file_path, long_path.c_str());
    show_file_header();
    // 80 columns less the four of "(C) " and the three dots leave 73 for the end of the path.
    EXPECT_EQ(screen_row(0), "(C) ..." + long_path.substr(long_path.size() - 73));
    put_two_rows();
    EXPECT_FALSE(run_handler(save_worksheet, {}));
    EXPECT_EQ(row_bytes(12).substr(21, 38), "..." + long_path.substr(long_path.size() - 35));
    headless_start();
    start_capturing();
    // Esc closes the editor and takes its title off the screen, so the row is read from a snapshot
    // made while it was open.
    EXPECT_TRUE(run_handler(edit_worksheet, KeyScript().snapshot().press(KEY_ESC)));
    ASSERT_EQ(snapshots.size(), 1u);
    // The editor's title on its top border, columns 2 to 76.
    EXPECT_EQ(snapshots[0].chars[5].substr(2, 75), "..." + long_path.substr(long_path.size() - 72));
    EXPECT_EQ(snapshots[0].attrs[5][2], 0x1F);
}

TEST_F(FileCommands, SaveUnderATypedNameShowsTheCompletedNameAndTheStatus) {
    put_two_rows();
    EXPECT_FALSE(run_handler(save_worksheet, KeyScript().type("N").enter_text(path("old.txt"))));
    // Row 1 of the window: a blank, then the name with ".DBF" in place of its extension.
    EXPECT_EQ(row_bytes(12).substr(21, 38), (" " + path("old.DBF") + std::string(38, ' ')).substr(0, 38))
        << screen_text();
    EXPECT_NE(screen_row(14).find("FILE IS SAVED"), std::string::npos) << screen_text();
}

TEST_F(FileCommands, SaveAsksAgainForANameWithoutDirectory) {
    put_two_rows();
    // A copy is needed because current_file_path is a buffer that is changed in place.
    std::string before = current_file_path;
    // A bare name is asked for again; Enter on the empty field closes.
    EXPECT_TRUE(run_handler(save_worksheet, KeyScript().type("N").enter_text("NAME").press(KEY_ENTER)));
    EXPECT_FALSE(file_exists(path("NAME.DBF")));
    EXPECT_EQ(std::string(current_file_path), before);
    EXPECT_EQ(worksheet_modified, 1);
}

TEST_F(FileCommands, SaveIntoAMissingDirectory) {
    put_two_rows();
    std::string before = current_file_path;
    // The message waits for a key, hence false. Name and flag must stay as they were, so the user
    // can still save elsewhere.
    EXPECT_FALSE(run_handler(save_worksheet, KeyScript().type("N").enter_text(path("nothere/X"))));
    EXPECT_TRUE(screen_shows("Directory does not exist !")) << screen_text();
    EXPECT_EQ(std::string(current_file_path), before);
    EXPECT_EQ(worksheet_modified, 1);
}

TEST_F(FileCommands, SaveOfAnEmptyWorksheetDoesNothingButTheFirstCellIsSaved) {
    // True without a single key means that nothing was asked; an empty sheet does not get as far
    // as the question.
    EXPECT_TRUE(run_handler(save_worksheet, {}));
    EXPECT_EQ(window_count(), 0);
    // Row and column of this cell are both 0, the case in which a used sheet is most easily taken
    // for an empty one.
    put_number(0, 0, 7.0f);
    std::strcpy(current_file_path, path("FIRST.DBF").c_str());
    EXPECT_TRUE(run_handler(save_worksheet, {key_for_char('Y'), KEY_ENTER}));
    EXPECT_TRUE(file_exists(path("FIRST.DBF")));
}

TEST_F(FileCommands, SaveEscClosesWithoutSaving) {
    put_two_rows();
    std::strcpy(current_file_path, path("ESC.DBF").c_str());
    // Esc at the question counts neither as Yes nor as No: no file is written and no name is asked
    // for.
    EXPECT_TRUE(run_handler(save_worksheet, {KEY_ESC}));
    EXPECT_FALSE(file_exists(path("ESC.DBF")));
    EXPECT_EQ(window_count(), 0);
}

TEST_F(FileCommands, DriveThatCannotBeMadeCurrentLeavesTheDrive) {
    EXPECT_FALSE(run_handler(select_drive, {}));
    EXPECT_TRUE(screen_shows("A:"));
    EXPECT_TRUE(screen_shows("C:"));
    headless_start();
    // Home goes to the first drive in the list and Enter chooses it. It cannot be made current, so
    // current_drive and the header must still show the old one.
    EXPECT_TRUE(run_handler(select_drive, {KEY_HOME, KEY_ENTER}));
    EXPECT_EQ(current_drive, HOST_DRIVE);
    EXPECT_EQ(screen_row(0).substr(0, 3), "(C)");
    EXPECT_TRUE(run_handler(select_drive, {KEY_ESC}));
    EXPECT_EQ(current_drive, HOST_DRIVE);
}

TEST_F(FileCommands, NewAsksEraseAllAndThenAboutUnsavedChanges) {
    put_two_rows();
    std::strcpy(current_file_path, path("WORK.DBF").c_str());
    EXPECT_FALSE(run_handler(new_worksheet, {}));
    EXPECT_TRUE(screen_shows(" Erase all "));
    headless_start();
    // A plain Enter takes the default answer, so an Enter too many does not erase the sheet.
    EXPECT_TRUE(run_handler(new_worksheet, {KEY_ENTER}));  // default No
    EXPECT_NE(cell_slot(0, 0), nullptr);
    // put_two_rows has set the flag, so a Yes leads to a second question; Esc there must still
    // keep the cells.
    EXPECT_TRUE(run_handler(new_worksheet, {key_for_char('Y'), KEY_ESC}));  // unsaved changes kept
    EXPECT_NE(cell_slot(0, 0), nullptr);
    EXPECT_TRUE(run_handler(new_worksheet, {key_for_char('Y'), KEY_ENTER}));
    EXPECT_EQ(cell_slot(0, 0), nullptr);
    EXPECT_EQ(worksheet_modified, 0);
    // New drops the old name too, so a later save cannot overwrite WORK.DBF with the new sheet.
    EXPECT_EQ(std::string(current_file_path), path("NONAME.DBF"));
    EXPECT_EQ(screen_row(0).substr(0, 4 + path("NONAME.DBF").size()), "(C) " + path("NONAME.DBF"));
}

}  // namespace
