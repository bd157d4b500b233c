// The dBASE III reader and writer: what a file gives, what a save writes,
// and that faults of files and disks never lose data or crash.
#include "worksheet/dbf.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/kit.h"
#include "tests/worksheet_fixture.h"

namespace {

// One field of a test file. Names of up to 10 characters fit the descriptor, which puts the type
// at byte 11, right after the name's area.
struct FieldDef {
    std::string name;
    char type;
    int length;
    int decimals = 0;
};

// Low byte first, as the header stores its numbers: u16(600) is 0x58 0x02. The braces hold two
// chars, so a zero byte stays part of the string instead of ending it.
std::string u16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string u32(unsigned v) { return u16(v & 0xFFFF) + u16(v >> 16); }

// Builds the 32-byte descriptor: name at 0, type at 11, length at 16, decimals at 17, the rest
// zero. The replace puts in as many bytes as it takes out, so the size stays 32. The tests patch
// and read the same offsets in whole files, as 32 * (k + 1) + 16 for the width of column k.
std::string descriptor(const FieldDef& f) {
    std::string d(32, '\0');
    d.replace(0, f.name.size(), f.name);
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    return d;
}

// Starts at 1 for the deletion byte that precedes the fields. Given just the first c fields, the
// result is also the offset of field c within a record, which the sweep test uses to cut out a
// field.
int record_length_of(const std::vector<FieldDef>& fields) {
    int length = 1;
    for (const FieldDef& f : fields) length += f.length;
    return length;
}

// A file as a dBASE III writer makes it; records are given whole, deletion
// byte included.
std::string dbf_bytes(const std::vector<FieldDef>& fields, const std::vector<std::string>& records,
                      int record_count = -1) {
    std::string out;
    out += '\x03';
    out += "\x7C\x01\x02";
    // A count of -1, the default, takes the number of records given; another count lets the header
    // disagree with the data.
    out += u32(record_count >= 0 ? record_count : static_cast<unsigned>(records.size()));
    // The header's own length: 32 fixed bytes, 32 for each field and the closing 0x0D. One field
    // gives 65, two give 97, and the first record starts at that offset.
    out += u16(32 * (static_cast<unsigned>(fields.size()) + 1) + 1);
    out += u16(record_length_of(fields));
    // Fills bytes 12 to 31, so that the first descriptor starts at 32.
    out += std::string(20, '\0');
    for (const FieldDef& f : fields) out += descriptor(f);
    out += '\x0D';
    for (const std::string& r : records) out += r;
    out += '\x1A';
    return out;
}

// A file that cannot be opened gives an empty string, so a comparison with expected bytes fails
// instead of stopping the test.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that is closed at the end of the statement, so the bytes are flushed
// before a reader opens the file.
void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every name in a directory, hidden ones included, in order.
std::vector<std::string> directory_entries(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir gives names in no particular order; sorted, they can be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Collects what the command prints on its standard output. The exit status is dropped and a
// command that cannot be started gives an empty string, so callers compare the whole text.
std::string run_output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        pclose(pipe);
    }
    return out;
}

// Whether a program of the independent tools is installed (scripts/setup.sh
// --tests installs shapelib and python3-dbfread).
bool tool_present(const std::string& name) {
    // "command -v" takes plain names as well as absolute paths, so "/usr/bin/python3" can be asked
    // for too.
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Gives each test an empty worksheet and a directory of its own. The reader and writer take their
// file name from the global current_file_path and answer with a message, so load and save set that
// global first and hand the message back to be compared.
class DbfFiles : public ::testing::Test {
protected:
    void SetUp() override {
        start_empty_worksheet();
        // mkdtemp writes the name it chose over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/brivane-dbf-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        set_dbf_stream_opener(nullptr);
        set_dbf_memory_probe(nullptr);
    }
    // The hooks and the short-ways switch are global. Setting them back here covers a test that an
    // ASSERT left halfway, which would otherwise pass its memory probe or opener on to the next
    // one.
    void TearDown() override {
        set_dbf_stream_opener(nullptr);
        set_dbf_memory_probe(nullptr);
        set_dbf_short_ways(true);
        std::system(("rm -rf '" + directory_ + "'").c_str());
    }
    std::string path(const std::string& name) const { return directory_ + "/" + name; }
    const char* load(const std::string& bytes) {
        write_bytes(path("IN.DBF"), bytes);
        return load_file(path("IN.DBF"));
    }
    // Clears the worksheet first, so that a cell found afterwards comes from this load and not
    // from an earlier one in the same test.
    const char* load_file(const std::string& file) {
        clear_worksheet();
        std::snprintf(current_file_path, sizeof current_file_path, "%s", file.c_str());
        return read_dbf_file();
    }
    // The extent is worked out again before writing, since the tests put cells straight into the
    // worksheet.
    const char* save(const std::string& name) {
        std::snprintf(current_file_path, sizeof current_file_path, "%s", path(name).c_str());
        update_extent();
        return write_dbf_file();
    }
    // Gives a cell as one string, so that kind and value are compared together: "T:7" is a text
    // and "N:7" a number. Nine significant digits tell any two float32 values apart, which is why
    // 3.4028234e38 shows as 3.40282347e+38.
    static std::string text_at(int row, int column) {
        const Cell* cell = cell_slot(row, column);
        if (cell == nullptr) return "<empty>";
        if (cell->kind == CELL_TEXT) return std::string("T:") + cell->text;
        char number[32];
        std::snprintf(number, sizeof number, "N:%.9g", static_cast<double>(cell->value));
        return number;
    }
    std::string directory_;
};

// ---- reading ------------------------------------------------------------------

TEST_F(DbfFiles, FieldTypesBlanksCaseAndDeletedRecords) {
    // Each record is 1 + 8 + 5 + 8 + 1 + 10 = 33 bytes. The memo field stays empty whether it
    // holds a number or blanks, and the last record, all blanks, gives a row without cells.
    std::vector<FieldDef> fields = {
        {"name", 'C', 8}, {"AGE", 'N', 5}, {"BORN", 'D', 8}, {"Ok", 'L', 1}, {"NOTES", 'M', 10}};
    std::vector<std::string> records = {
        std::string(" ") + "ab   cd " + "   42" + "19000101" + "t" + "0000000001",
        std::string("*") + "Stockhol" + " -1.5" + "20000101" + "F" + "          ",
        std::string(" ") + "\x86x\ny    " + "*****" + "        " + "?" + "0000000002",
        std::string(33, ' '),
    };
    // A record one byte short would shift all the records after it, so the test data is checked
    // before it is loaded.
    for (const std::string& r : records) ASSERT_EQ(r.size(), static_cast<size_t>(record_length_of(fields))) << r;
    EXPECT_STREQ(load(dbf_bytes(fields, records)), "File is loaded");
    const char* expected[4][5] = {
        {"T:AB CD ", "N:42", "N:1", "T:T", "<empty>"},
        {"T:STOCKH", "N:-1.5", "N:36526", "T:F", "<empty>"},  // deleted: loads all the same
        {"T:\x8FX Y ", "<empty>", "<empty>", "T:?", "<empty>"},  // LF is a blank; "*****" no number
        {"<empty>", "<empty>", "<empty>", "<empty>", "<empty>"},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(text_at(r, c), expected[r][c]) << "row " << r << " col " << c;
    // Names all in capitals come in as lower case (AGE gives "age"), while the mixed "Ok" stays as
    // it is. A column beyond the file's fields has its default name.
    EXPECT_STREQ(column_names[0], "name");
    EXPECT_STREQ(column_names[1], "age");
    EXPECT_STREQ(column_names[2], "born");
    EXPECT_STREQ(column_names[3], "Ok");
    EXPECT_STREQ(column_names[5], default_column_name(5).c_str());
}

// A field that reads as a number too large for float32, or as an infinity or NaN, is kept as
// cleaned text, cut to the cell's size: 3.5e+38 becomes "3.5E+3". One too small becomes 0. "info"
// and "nan 1" merely begin like such words and give no cell.
TEST_F(DbfFiles, NumbersNoFloat32HoldsLoadAsTheirText) {
    const struct {
        const char* field;
        const char* cell;
    } cases[] = {
        {"       3e200", "T:3E200"},  {"       1e400", "T:1E400"}, {"         inf", "T:INF"},
        {"   -Infinity", "T:-INFIN"}, {"         NaN", "T:NAN"},   {"     3.5e+38", "T:3.5E+3"},
        {"      -1e39 ", "T:-1E39 "}, {"3.4028234e38", "N:3.40282347e+38"},
        {"       1e-50", "N:0"},      {"  12.5e1    ", "N:125"},   {"       *****", "<empty>"},
        {"            ", "<empty>"},  {"        info", "<empty>"}, {"       -.5e2", "N:-50"},
        {"   nan 1    ", "<empty>"},  {"   +inf     ", "T:+INF "},
    };
    std::vector<std::string> records;
    for (const auto& c : cases) records.push_back(std::string(" ") + c.field);
    ASSERT_STREQ(load(dbf_bytes({{"X", 'N', 12}}, records)), "File is loaded");
    for (std::size_t r = 0; r < std::size(cases); ++r)
        EXPECT_EQ(text_at(static_cast<int>(r), 0), cases[r].cell) << '"' << cases[r].field << '"';
}

// The cleaning as the file format describes it, one byte after another.
std::string cleaned_as_described(const std::string& field) {
    std::string text;
    // The loop variable is unsigned so that bytes from 0x80 up compare as 128 to 255; as a signed
    // char, 0x86 would be negative and match none of these tests.
    for (unsigned char c : field) {
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        else if (c == 0x86) c = 0x8F;
        else if (c == 0x91) c = 0x92;
        else if (c == 0x9B) c = 0x9D;
        else if ((c < 0x20 || c > 0x7E) && c != 0x8F && c != 0x92 && c != 0x9D) c = ' ';
        // A blank is added just after a character that is no blank, so leading blanks vanish and a
        // run becomes one: "  a   b  " gives "A B ". The blank at the end stays, and a field of
        // blanks gives an empty text.
        if (c != ' ' || (!text.empty() && text.back() != ' ')) text += static_cast<char>(c);
    }
    // The cut comes after the blanks are joined, so a long field with much padding between its
    // words can still fill the cell.
    return text.substr(0, CELL_TEXT_MAX);
}

// Text fields of every width up to 20, mostly padded as writers pad them,
// some with blanks, letters of either case, control and code-page bytes
// anywhere; every record in one file, so that fields meet the next field's
// bytes and the end of the record.
TEST_F(DbfFiles, TextFieldsCleanAsDescribedWhateverTheirBytes) {
    // The seed is fixed and the standard defines this generator's output, so a failing field comes
    // back on the next run.
    std::mt19937 random(13);
    // Kept within MAX_ROWS, as a file with more records is refused.
    constexpr int FIELDS_PER_WIDTH = MAX_ROWS < 300 ? MAX_ROWS : 300;
    // The zero byte is appended as a char, because a literal ends at its first zero.
    const std::string alphabet = std::string("aZz09 .-'") + '\0' + "\t\n\x7F\x80\x86\x8F\x91\x9B\x9D\xE1\xFF";
    for (int width = 1; width <= 20; ++width) {
        std::vector<FieldDef> fields = {{"T", 'C', width}, {"N", 'N', 3}};
        std::vector<std::string> records, expected;
        for (int r = 0; r < FIELDS_PER_WIDTH; ++r) {
            std::string field;
            // From 0 to width inclusive, so that wholly blank and wholly filled fields both occur.
            const int filled = static_cast<int>(random() % (width + 1));
            for (int i = 0; i < width; ++i) {
                // Records 0, 3, 6 and so on draw from the awkward bytes; the others get printable
                // characters from '!' to '~', without a blank among them.
                if (i >= filled) field += ' ';
                else if (r % 3 == 0) field += alphabet[random() % alphabet.size()];
                else field += static_cast<char>('!' + random() % 94);
            }
            // The number follows the text directly. A reader that took bytes beyond a full text
            // field would bring blanks or the 7 into it, and the check of column 1 shows that the
            // number itself was not disturbed.
            records.push_back(" " + field + "  7");
            const std::string text = cleaned_as_described(field);
            expected.push_back(text.empty() ? "<empty>" : "T:" + text);
        }
        ASSERT_STREQ(load(dbf_bytes(fields, records)), "File is loaded");
        for (int r = 0; r < FIELDS_PER_WIDTH; ++r) {
            ASSERT_EQ(text_at(r, 0), expected[r]) << "width " << width << " field '" << records[r] << "'";
            ASSERT_EQ(text_at(r, 1), "N:7");
        }
    }
}

// Memory with room for one more cell at each look: the reader then takes
// each record alone, a cell at a time, where whole records otherwise go
// many at once, column by column.
unsigned long memory_for_one_cell_per_look() { return LOW_MEMORY_LIMIT + 63; }

// What a loaded slot holds, every byte that means something.
struct LoadedCell {
    bool present = false;
    char kind = 0;
    // The float's bits rather than its value: 0 and -0 compare equal as floats but differ here,
    // and a NaN would not even equal itself.
    std::uint32_t value_bits = 0;
    std::string text;
    bool operator==(const LoadedCell&) const = default;
};

// Goes row by row, so that entry i belongs to row i / columns and column i % columns; the sweep
// test relies on this to name the field that differs.
std::vector<LoadedCell> loaded_cells(int rows, int columns) {
    std::vector<LoadedCell> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            LoadedCell loaded;
            if (const Cell* cell = cell_slot(r, c)) {
                loaded.present = true;
                loaded.kind = cell->kind;
                // The text is taken with its full CELL_TEXT_MAX + 1 bytes, so ways of reading that
                // leave different bytes behind the terminator count as different.
                if (cell->kind == CELL_NUMBER) std::memcpy(&loaded.value_bits, &cell->value, sizeof loaded.value_bits);
                else loaded.text.assign(cell->text, CELL_TEXT_MAX + 1);
            }
            cells.push_back(loaded);
        }
    return cells;
}

// A field's bytes as writers and damage make them: a number aligned either
// way with a sign and decimals or not, a text padded, or bytes of every kind
// that matters to the short ways (blanks, signs, points, exponents, control
// and code-page bytes, and the digits of the neighbours they must not take).
std::string sweep_field(char type, int width, std::mt19937& random) {
    static const std::string junk = std::string("0123456789 .-+eEaZ*") + '\0' + "\t\x7F\x80\x86\xB0\xFF";
    std::string field(static_cast<std::size_t>(width), ' ');
    // One form in eight is junk and one is all blanks; the other six give a field that suits its
    // type. L and M fields take the text branch.
    const unsigned form = random() % 8;
    if (form == 0) {
        for (char& c : field) c = junk[random() % junk.size()];
    } else if (form == 1) {
        return field;
    } else if (type == 'N' || type == 'D') {
        std::string number = random() % 4 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % std::min(width, 10));
        // -1 means no point. Otherwise the point goes before digit number point, and 0 gives a
        // number like ".25". The loop never reaches i == digits, so a point at the very end, as in
        // "25.", is added after it.
        const int point = random() % 3 == 0 ? -1 : static_cast<int>(random() % (digits + 1));
        for (int i = 0; i < digits; ++i) {
            if (i == point) number += '.';
            number += static_cast<char>('0' + random() % 10);
        }
        if (point == digits) number += '.';
        if (random() % 8 == 0) number += ' ';  // a blank after the number
        if (random() % 8 == 0) number.insert(0, 1, junk[random() % junk.size()]);
        // Sign, point, blank and junk can make the number longer than the field. Without this cut
        // the subtraction for the right-aligned position would wrap below zero. In a field of
        // width 1, "-7" becomes "-".
        number = number.substr(0, static_cast<std::size_t>(width));
        // Mostly right-aligned, as writers align numbers; some to the left.
        const std::size_t at = random() % 6 == 0 ? 0 : field.size() - number.size();
        // Replaces as many bytes as it puts in, so the field keeps its width and the record its
        // length.
        field.replace(at, number.size(), number);
    } else {
        const int filled = static_cast<int>(random() % (width + 1));
        for (int i = 0; i < filled; ++i) field[static_cast<std::size_t>(i)] = static_cast<char>('!' + random() % 94);
        if (random() % 6 == 0) field[0] = ' ';
    }
    return field;
}

// Loads the same bytes three times: with the short ways off, with them on, and with them on but
// memory for one cell at a look. The first load is the measure, and the other two must match it in
// kind, value bits and text.
TEST_F(DbfFiles, ShortWaysGiveTheCellsOfTheGeneralWay) {
    std::mt19937 random(29);
    constexpr int ROWS = MAX_ROWS < 400 ? MAX_ROWS : 400;
    constexpr int COLUMNS = MAX_COLS < 16 ? MAX_COLS : 16;
    // Repeats are weights: three fields in eight are numbers and two are texts.
    const char types[] = {'N', 'N', 'N', 'C', 'C', 'L', 'D', 'M'};
    for (int file = 0; file < 24; ++file) {
        std::vector<FieldDef> fields;
        for (int c = 0; c < COLUMNS; ++c) {
            const char type = types[random() % std::size(types)];
            // L and D have fixed widths; the others run from 1 to 20, so fields begin at many
            // different offsets in the record.
            const int width = type == 'L' ? 1 : type == 'D' ? 8 : 1 + static_cast<int>(random() % 20);
            fields.push_back({"F" + std::to_string(c), type, width});
        }
        std::vector<std::string> records;
        for (int r = 0; r < ROWS; ++r) {
            std::string record = " ";
            for (const FieldDef& f : fields) record += sweep_field(f.type, f.length, random);
            records.push_back(record);
        }
        const std::string bytes = dbf_bytes(fields, records);
        set_dbf_short_ways(false);
        ASSERT_STREQ(load(bytes), "File is loaded");
        // Back on before the cells are looked at; the next load is the one with the short ways in
        // use.
        set_dbf_short_ways(true);
        const std::vector<LoadedCell> general = loaded_cells(ROWS, COLUMNS);
        ASSERT_STREQ(load(bytes), "File is loaded");
        const std::vector<LoadedCell> runs = loaded_cells(ROWS, COLUMNS);
        // Stays set for just this load, so that the next file's first two loads run without the
        // probe.
        set_dbf_memory_probe(memory_for_one_cell_per_look);
        ASSERT_STREQ(load(bytes), "File is loaded");
        set_dbf_memory_probe(nullptr);
        const std::vector<LoadedCell> alone = loaded_cells(ROWS, COLUMNS);
        for (std::size_t i = 0; i < general.size(); ++i) {
            const int r = static_cast<int>(i) / COLUMNS, c = static_cast<int>(i) % COLUMNS;
            // Cuts the raw field out of the record for the failure message: the length of the
            // first c fields, deletion byte included, is where field c starts.
            const std::string field =
                records[r].substr(record_length_of({fields.begin(), fields.begin() + c}), fields[c].length);
            ASSERT_EQ(runs[i], general[i]) << "file " << file << " row " << r << " field " << fields[c].type
                                           << fields[c].length << " '" << field << "'";
            ASSERT_EQ(alone[i], general[i]) << "file " << file << " row " << r << " field " << fields[c].type
                                            << fields[c].length << " '" << field << "' alone";
        }
    }
}

// The last row and column that fit must load, and one more must be refused outright: no cell is
// left and the file name goes back to the default, whereas a load that succeeds keeps the name.
TEST_F(DbfFiles, RowAndColumnLimitsExactly) {
    std::vector<FieldDef> one = {{"X", 'N', 2}};
    // The deletion byte and the two characters " 7" of the one field.
    std::vector<std::string> rows(MAX_ROWS, "  7");
    EXPECT_STREQ(load(dbf_bytes(one, rows)), "File is loaded");
    EXPECT_EQ(text_at(MAX_ROWS - 1, 0), "N:7");
    EXPECT_EQ(std::string(current_file_path), path("IN.DBF"));
    rows.push_back("  8");
    EXPECT_STREQ(load(dbf_bytes(one, rows)), "Too many rows");
    EXPECT_EQ(cell_slot(0, 0), nullptr);
    EXPECT_NE(std::string(current_file_path).find("/NONAME.DBF"), std::string::npos);

    std::vector<FieldDef> wide;
    for (int c = 0; c < MAX_COLS; ++c) wide.push_back({"F" + std::to_string(c), 'C', 1});
    std::string record = " " + std::string(MAX_COLS, 'a');
    EXPECT_STREQ(load(dbf_bytes(wide, {record})), "File is loaded");
    EXPECT_EQ(text_at(0, MAX_COLS - 1), "T:A");
    wide.push_back({"LAST", 'C', 1});
    EXPECT_STREQ(load(dbf_bytes(wide, {record + "b"})), "Too many colums");
    EXPECT_EQ(cell_slot(0, 0), nullptr);
    EXPECT_NE(std::string(current_file_path).find("/NONAME.DBF"), std::string::npos);
}

// This file was not made by the helpers above, so a mistake that the reader and dbf_bytes might
// share about the format would show here.
TEST_F(DbfFiles, FilesOfShapelibLoadWithTheirValues) {
    EXPECT_STREQ(load_file(std::string(BRIVANE_SOURCE_DIR) + "/tests/fixtures/shapelib.dbf"), "File is loaded");
    const char* expected[4][3] = {
        {"T:ALPHA ", "N:12", "N:1.5"},
        {"T:BETA T", "N:-7", "N:1234.125"},
        {"<empty>", "N:0", "N:-0.25"},
        {"<empty>", "<empty>", "<empty>"},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(text_at(r, c), expected[r][c]) << "row " << r << " col " << c;
    EXPECT_STREQ(column_names[1], "count");
}

TEST_F(DbfFiles, FilesMadeByShapelibToolsAtTestTimeLoadWithTheirValues) {
    // A missing tool fails the test rather than skipping it.
    ASSERT_TRUE(tool_present("dbfcreate") && tool_present("dbfadd")) << "shapelib";
    std::string commands = "cd '" + directory_ + "' && dbfcreate made -s name 10 -n count 6 0 -n weight 12 4"
                           " && dbfadd made.dbf '  lower  case ' 12 1.5"
                           " && dbfadd made.dbf 'Oslo' '' -0.0625"
                           " && dbfadd made.dbf '' -99999 123456.7891";
    // The commands are joined with &&, so the status is 0 only if every one of them succeeded.
    ASSERT_EQ(std::system(commands.c_str()), 0);
    EXPECT_STREQ(load_file(path("made.dbf")), "File is loaded");
    const char* expected[3][3] = {
        {"T:LOWER ", "N:12", "N:1.5"},
        {"T:OSLO ", "<empty>", "N:-0.0625"},  // a numeric NULL ("******") is no number
        {"<empty>", "N:-99999", "N:123456.789"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(text_at(r, c), expected[r][c]) << "row " << r << " col " << c;
    EXPECT_STREQ(column_names[0], "name");
    EXPECT_STREQ(column_names[2], "weight");
    // Rows and columns count from 0, so three records of three fields give 2 and 2.
    update_extent();
    EXPECT_EQ(max_row_used, 2);
    EXPECT_EQ(max_col_used, 2);
}

TEST_F(DbfFiles, DamagedFilesLoadWhatTheyCanOrAreRefused) {
    std::vector<FieldDef> two = {{"A", 'C', 3}, {"B", 'N', 4}};
    // The header takes 97 bytes and a record 1 + 3 + 4 = 8, which makes a file of 114 bytes with
    // its end mark. The damage below is done at offsets counted from these.
    std::string good = dbf_bytes(two, {" abc  12", " def  34"});

    // A field that claims more than its record holds.
    std::string overlong = good;
    // The length byte of the first descriptor. The field gets the 7 bytes left in its record, "abc
    // 12", which clean to "ABC 12", and nothing remains for the second field.
    overlong[32 + 16] = static_cast<char>(200);
    EXPECT_STREQ(load(overlong), "File is loaded");
    EXPECT_EQ(text_at(0, 0), "T:ABC 12");
    EXPECT_EQ(text_at(0, 1), "<empty>");

    // A truncated last record: what is there loads.
    std::string truncated = good.substr(0, good.size() - 4);
    EXPECT_STREQ(load(truncated), "File is loaded");
    EXPECT_EQ(text_at(1, 0), "T:DEF");
    EXPECT_EQ(text_at(1, 1), "<empty>");

    // The header length points past the end of the file.
    std::string past_end = good;
    // A header of 60000 bytes has room for about 1870 descriptors, more than a worksheet has
    // columns, so the load is refused. One of 600 bytes has room for few enough, but its records
    // would start beyond the end of the file, so the load succeeds without a cell.
    past_end.replace(8, 2, u16(60000));
    EXPECT_STREQ(load(past_end), "Too many colums");
    past_end.replace(8, 2, u16(600));
    past_end.replace(4, 4, u32(2));
    EXPECT_STREQ(load(past_end), "File is loaded");
    EXPECT_EQ(cell_slot(0, 0), nullptr);

    // No 0x0D after the descriptors: only those inside the header count.
    std::string unterminated = good;
    // Byte 96 is the 0x0D itself. The header length of 97 still bounds the descriptors to two, so
    // the third column keeps its default name.
    unterminated[32 * 3] = ' ';
    EXPECT_STREQ(load(unterminated), "File is loaded");
    EXPECT_EQ(text_at(0, 1), "N:12");
    EXPECT_STREQ(column_names[2], default_column_name(2).c_str());

    // Zero fields.
    EXPECT_STREQ(load(dbf_bytes({}, {" ", " "})), "File is loaded");
    EXPECT_EQ(cell_slot(0, 0), nullptr);

    // A record length of 0 and records that do not exist.
    std::string no_length = good;
    // With a length of 0 the records take up no bytes, yet the header promises MAX_ROWS of them,
    // the most that is accepted. The load must still come to an end.
    no_length.replace(10, 2, u16(0));
    no_length.replace(4, 4, u32(MAX_ROWS));
    EXPECT_STREQ(load(no_length), "File is loaded");

    // Shorter than a header, a directory, a file that is not there.
    EXPECT_STREQ(load(good.substr(0, 20)), "Cannot open file !");
    // On Linux, fopen can open a directory for reading, and it is the read that then fails.
    EXPECT_STREQ(load_file(directory_), "Cannot open file !");
    EXPECT_STREQ(load_file(path("MISSING.DBF")), "Cannot open file !");
}

// Memory that runs low after the first look, or is low from the start.
int memory_looks = 0;
// The first look finds 2000 bytes above the limit and later ones find the limit itself, so the
// reader gets some cells in before it must stop. A test sets memory_looks to 0 before the load
// that uses this.
unsigned long memory_for_a_few_cells() { return ++memory_looks == 1 ? LOW_MEMORY_LIMIT + 2000 : LOW_MEMORY_LIMIT; }
// Exactly the limit already counts as low.
unsigned long memory_low_at_once() { return LOW_MEMORY_LIMIT; }

// The worksheet keeps the part that was read, but the name is reset and the modified flag cleared.
// The flag is set to 1 before each load so that the check cannot pass by chance.
TEST_F(DbfFiles, LowMemoryKeepsWhatWasReadAndResetsTheName) {
    std::vector<FieldDef> five = {{"A", 'C', 2}, {"B", 'C', 2}, {"C", 'C', 2}, {"D", 'C', 2}, {"E", 'C', 2}};
    std::vector<std::string> records;
    for (int r = 0; r < 20; ++r) {
        std::string record = " ";
        // Each text names its place, column letter and last digit of the row: row 12, column 2
        // holds "c2". A cell put in the wrong column is thus seen.
        for (int c = 0; c < 5; ++c) record += std::string(1, static_cast<char>('a' + c)) + std::to_string(r % 10);
        records.push_back(record);
    }
    std::string bytes = dbf_bytes(five, records);

    memory_looks = 0;
    set_dbf_memory_probe(memory_for_a_few_cells);
    worksheet_modified = 1;
    EXPECT_STREQ(load(bytes), "Out of memory !");
    EXPECT_EQ(worksheet_modified, 0);
    EXPECT_TRUE(std::string(current_file_path).ends_with("/NONAME.DBF"))
        << "a save must not overwrite the whole file with part of it";
    // The cells read before memory ran low stay, in record order, and no more.
    int loaded = 0;
    // Walks the 100 possible cells in record order up to the first gap, so loaded is the number of
    // cells without a hole before them.
    while (loaded < 100 && cell_slot(loaded / 5, loaded % 5) != nullptr) {
        int r = loaded / 5, c = loaded % 5;
        EXPECT_EQ(text_at(r, c), "T:" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r % 10));
        ++loaded;
    }
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 100);
    update_extent();
    // With 7 cells loaded the last has index 6, in row 1. A stray cell in a later row would make
    // the extent larger than this.
    EXPECT_EQ(max_row_used, (loaded - 1) / 5) << "nothing past the last cell read";

    set_dbf_memory_probe(memory_low_at_once);
    worksheet_modified = 1;
    EXPECT_STREQ(load(bytes), "Out of memory !");
    EXPECT_EQ(cell_slot(0, 0), nullptr);
    EXPECT_EQ(worksheet_modified, 0);
    EXPECT_TRUE(std::string(current_file_path).ends_with("/NONAME.DBF"));
}

// A file that reads well and whose close then fails.
ssize_t read_real(void* cookie, char* buffer, size_t size) {
    // Returns 0 at the end of the file, which the stream above takes as the end too.
    return static_cast<ssize_t>(std::fread(buffer, 1, size, static_cast<std::FILE*>(cookie)));
}
// A cookie stream expects the new position back through offset, counted from the start of the file
// whatever whence was.
int seek_real(void* cookie, off64_t* offset, int whence) {
    std::FILE* file = static_cast<std::FILE*>(cookie);
    if (std::fseek(file, static_cast<long>(*offset), whence) != 0) return -1;
    *offset = std::ftell(file);
    return 0;
}
// Closes the real file first, so that no descriptor is leaked, and then reports EIO, which makes
// the caller's fclose fail.
int close_failing(void* cookie) {
    std::fclose(static_cast<std::FILE*>(cookie));
    errno = EIO;
    return -1;
}
// Opens the real file and wraps it in a glibc cookie stream whose reads and seeks pass through and
// whose close fails. A file that does not open gives null, as fopen does.
std::FILE* open_with_failing_close(const char* path, const char* mode) {
    std::FILE* file = std::fopen(path, mode);
    if (file == nullptr) return nullptr;
    cookie_io_functions_t io{};
    io.read = read_real;
    io.seek = seek_real;
    io.close = close_failing;
    return fopencookie(file, mode, io);
}

// A failed close after a whole load changes the message alone: the cells and the file name stay.
// When memory runs out as well, the close error is the message shown, but the name is still reset.
TEST_F(DbfFiles, CloseThatFailsAfterReading) {
    std::vector<FieldDef> one = {{"X", 'C', 2}};
    std::string bytes = dbf_bytes(one, {" ab", " cd", " ef"});
    set_dbf_stream_opener(open_with_failing_close);
    EXPECT_STREQ(load(bytes), "Cannot close file");
    EXPECT_EQ(text_at(2, 0), "T:EF") << "as loaded";
    EXPECT_EQ(std::string(current_file_path), path("IN.DBF"));

    // Loaded only in part: the name goes back to the default all the same.
    memory_looks = 0;
    set_dbf_memory_probe(memory_low_at_once);
    EXPECT_STREQ(load(bytes), "Cannot close file");
    EXPECT_TRUE(std::string(current_file_path).ends_with("/NONAME.DBF"));
}

// Records are found by their length and not by line ends. A reader that stopped at the line feed
// would give "bcxy" to the wrong field.
TEST_F(DbfFiles, LineFeedInsideAFieldDoesNotShiftTheRecord) {
    std::vector<FieldDef> three = {{"A", 'C', 4}, {"B", 'C', 2}, {"C", 'N', 3}};
    EXPECT_STREQ(load(dbf_bytes(three, {" a\nbcxy  5"})), "File is loaded");
    EXPECT_EQ(text_at(0, 0), "T:A BC");
    EXPECT_EQ(text_at(0, 1), "T:XY");
    EXPECT_EQ(text_at(0, 2), "N:5");
}

// Day 1 is 1 January 1900, and 1 March is 61, not 60, because the count includes a 29 February
// 1900. Missing digits count as 0: "2000010" has day 0, the day before 1 January 2000, hence
// 36525. An empty text still gives a number.
TEST(DbfDate, DayNumbers) {
    struct Case {
        const char* text;
        double day;
    } cases[] = {
        {"19000101", 1}, {"19000228", 59}, {"19000301", 61}, {"20000101", 36526},
        {"19991231", 36525}, {"2000", 36494}, {"", -694006}, {"2000010", 36525},
    };
    for (const Case& c : cases) {
        double day = 0;
        dbf_date_to_day_number(c.text, &day);
        EXPECT_EQ(day, c.day) << c.text;
    }
}

// ---- writing ------------------------------------------------------------------

std::string today_bytes() {
    int year = 0, month = 0, day = 0;
    get_system_date(&year, &month, &day);
    // The year is stored as years since 1900 in one byte, before the month and the day.
    return {static_cast<char>((year - 1900) & 0xFF), static_cast<char>(month), static_cast<char>(day)};
}

// Three rows and two columns: the header length is 32 * 3 + 1 = 97 and the record length 1 + 10 +
// 6 = 17, where 6 is the longest text. The gaps at row 1 of the numbers and row 2 of the texts
// check how empty cells are written.
TEST_F(DbfFiles, SaveWritesTheFileByteForByte) {
    std::strcpy(column_names[0], "WEIGHT");
    put_number(0, 0, 1.5f);
    put_number(2, 0, -1000000.0f);
    put_text(0, 1, "AB");
    put_text(1, 1, "ABCDEF");
    worksheet_modified = 1;
    EXPECT_STREQ(save("OUT.DBF"), "FILE IS SAVED");
    EXPECT_EQ(worksheet_modified, 0);
    // Byte 29 declares code page 865 ("Nordic MS-DOS") to other readers.
    std::string expected = "\x03" + today_bytes() + u32(3) + u16(97) + u16(17) + std::string(17, '\0') +
                           "\x66" + std::string(2, '\0');
    expected += descriptor({"WEIGHT", 'N', 10, 3});
    // The column was given no name, so its default one is written. The literal is split after \xFA
    // because the 'c' of "COL" in either case is a hex digit and would be taken into the escape.
    expected += descriptor({"2\xFA" "COL", 'C', 6, 0});  // a text column's name is upper-cased
    expected += '\x0D';
    expected += std::string(" ") + "     1.500" + "AB    ";
    expected += std::string(" ") + "          " + "ABCDEF";
    // -1000000.000 has 12 characters and is cut to the field's ten. An empty cell is written as
    // blanks over its whole width.
    expected += std::string(" ") + "-1000000.0" + "      ";
    expected += '\x1A';
    EXPECT_EQ(read_bytes(path("OUT.DBF")), expected);
    // With no earlier file there is no backup, and nothing the writer may have made on the way is
    // left behind, hidden files included.
    EXPECT_EQ(directory_entries(directory_), std::vector<std::string>{"OUT.DBF"});
}

TEST_F(DbfFiles, OneMillionIsCutToTenCharacters) {
    put_number(0, 0, 1000000.0f);
    put_number(1, 0, 2.0f);
    EXPECT_STREQ(save("M.DBF"), "FILE IS SAVED");
    std::string bytes = read_bytes(path("M.DBF"));
    // The header for one field ends at 65. The 12 bytes are the deletion byte, the ten characters
    // of the number and the deletion byte of the next record. The cut takes just a final zero from
    // 1000000.000, so the value is unharmed and the field stays 10 wide with 3 decimals.
    EXPECT_EQ(bytes.substr(65, 12), " 1000000.00\x20");
    EXPECT_EQ(bytes[32 + 16], 10);
    EXPECT_EQ(bytes[32 + 17], 3);
}

// Each column as N, 10, 3 when every value comes back from that form, else
// the narrowest field with the fewest decimals that gives every value back.
// Widths and decimals from Python: the least d for which
// struct.unpack('f', struct.pack('f', float('%.*f' % (d, v))))[0] == v.
TEST_F(DbfFiles, NumberFieldsGiveEveryValueBack) {
    struct Case {
        std::vector<float> values;
        int width;
        int decimals;
    } cases[] = {
        {{1.5f, -1000000.0f, 0.0f, -0.0f}, 10, 3},
        {{123456792.0f}, 10, 3},        // "123456792." is the first 10 characters
        {{1.2345678f}, 9, 7},           // "1.235" would give 1.235
        {{0.00051f}, 7, 5},             // "0.001" would give 0.001
        {{-1234567.875f}, 10, 1},       // "-1234567.8" would give -1234567.75
        {{0.0005f}, 6, 4},
        {{1.2345678f, 100000.0f}, 14, 7},
        {{12345678901.0f, 1.5f, -20.0f}, 13, 1},
        {{3.0e38f, -1.0e-38f}, 78, 38},
        {{1.4e-45f}, 47, 45},           // the smallest float32
    };
    // Each case gets a column of its own. A field's width must serve all its values: 1.2345678
    // needs 7 decimals, and 100000 with 7 decimals takes 14 characters, so the two together give
    // 14 and 7.
    int column = 0;
    for (const Case& c : cases) {
        for (std::size_t r = 0; r < c.values.size(); ++r) put_number(static_cast<int>(r), column, c.values[r]);
        ++column;
    }
    ASSERT_STREQ(save("V.DBF"), "FILE IS SAVED");
    const std::string bytes = read_bytes(path("V.DBF"));
    ASSERT_STREQ(load_file(path("V.DBF")), "File is loaded");
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        // The descriptor of column k comes after the 32 fixed bytes and k descriptors.
        const std::size_t field = 32 * (k + 1);
        EXPECT_EQ(bytes[field + 11], 'N') << k;
        EXPECT_EQ(static_cast<unsigned char>(bytes[field + 16]), cases[k].width) << k;
        EXPECT_EQ(static_cast<unsigned char>(bytes[field + 17]), cases[k].decimals) << k;
        for (std::size_t r = 0; r < cases[k].values.size(); ++r) {
            const Cell* cell = cell_slot(static_cast<int>(r), static_cast<int>(k));
            ASSERT_NE(cell, nullptr) << k << " row " << r;
            // Compared exactly and not within a tolerance, since the written text must lead back
            // to the same float.
            EXPECT_EQ(cell->value, cases[k].values[r]) << k << " row " << r;
        }
    }
}

// A column with a text in it is written as text, so its numbers are turned into texts of at most
// six characters. Where the digits do not fit, the exponent form keeps the size: 1234567 becomes
// "1e+06" and not "123456".
TEST_F(DbfFiles, NumbersOfATextColumnBecomeTextsThatKeepTheirMagnitude) {
    put_text(0, 0, "A");
    const float values[] = {2.5f, 1234567.0f, 12.3456f, 0.000123456f, -1234567.0f, 123456.0f};
    const char* texts[] = {"2.5", "1e+06", "12.346", "0.0001", "-1e+06", "123456"};
    for (int r = 0; r < 6; ++r) put_number(r + 1, 0, values[r]);
    // Queued beforehand, because the save stops for a key at the warning. That no key is left
    // afterwards shows that the warning did come up.
    headless_keys({KEY_ENTER});  // the mixed-entry warning
    EXPECT_STREQ(save("T.DBF"), "FILE IS SAVED");
    EXPECT_EQ(headless_keys_left(), 0);
    // Reads the worksheet, not the saved file: the save changes the cells themselves.
    for (int r = 0; r < 6; ++r) EXPECT_EQ(text_at(r + 1, 0), std::string("T:") + texts[r]);
    std::string bytes = read_bytes(path("T.DBF"));
    EXPECT_EQ(bytes[32 + 11], 'C');
    EXPECT_EQ(bytes[32 + 16], 6);
}

// The second save must undo whatever the load changed, such as "CITY" in lower case or the blank
// kept after a padded text. Column 2 stays empty and columns 1 and 3 have gaps, so blanks must
// survive the trip too.
TEST_F(DbfFiles, SaveLoadSaveGivesTheSameBytes) {
    std::strcpy(column_names[1], "CITY");
    for (int r = 0; r < 40; ++r) {
        put_number(r, 0, static_cast<float>(r) * 0.25f - 3.0f);
        if (r % 3 != 0) put_text(r, 1, r % 2 ? "OSLO" : "BERGEN");
        if (r % 5 == 0) put_number(r, 3, static_cast<float>(r) * 1000.125f);
    }
    // A column whose numbers need a wider field, under its default name.
    put_number(0, 4, 12345678901.0f);
    put_number(7, 4, -0.0001f);
    ASSERT_STREQ(save("A.DBF"), "FILE IS SAVED");
    // The fifth descriptor is column 4, the one meant to need more than the usual ten characters.
    // The empty column 2 therefore has a descriptor as well.
    ASSERT_GT(static_cast<unsigned char>(read_bytes(path("A.DBF"))[32 * 5 + 16]), 10);
    ASSERT_STREQ(load_file(path("A.DBF")), "File is loaded");
    ASSERT_STREQ(save("B.DBF"), "FILE IS SAVED");
    EXPECT_EQ(read_bytes(path("A.DBF")), read_bytes(path("B.DBF")));
}

// The former X.DBF moves to X.BAK and replaces the backup that was there, so one earlier state is
// kept.
TEST_F(DbfFiles, TheOldFileBecomesTheBackup) {
    write_bytes(path("X.DBF"), "old contents");
    write_bytes(path("X.BAK"), "older backup");
    put_number(0, 0, 1.0f);
    put_number(1, 0, 2.0f);
    EXPECT_STREQ(save("X.DBF"), "FILE IS SAVED");
    EXPECT_EQ(read_bytes(path("X.BAK")), "old contents");
    EXPECT_EQ(read_bytes(path("X.DBF")).substr(0, 1), "\x03");
    // A directory with a '.' in its name keeps it: only the file's extension changes.
    ASSERT_EQ(mkdir(path("my.dir").c_str(), 0755), 0);
    write_bytes(path("my.dir/Y"), "old y");
    EXPECT_STREQ(save("my.dir/Y"), "FILE IS SAVED");
    EXPECT_EQ(read_bytes(path("my.dir/Y.BAK")), "old y");
}

// Two independent readers must agree on the layout and the values: a header of 32 * 4 + 1 = 129
// bytes and records of 1 + 13 + 3 + 10 = 27.
TEST_F(DbfFiles, OtherProgramsReadOurFileBack) {
    ASSERT_TRUE(tool_present("dbfdump") && tool_present("/usr/bin/python3")) << "shapelib and python3-dbfread";
    std::strcpy(column_names[0], "VALUE");
    std::strcpy(column_names[1], "LABEL");
    put_number(0, 0, 1.5f);
    put_number(1, 0, -20.0f);
    // Float32 holds this as 12345678848, the value both programs print. It also widens the column
    // to 13 characters with 1 decimal.
    put_number(2, 0, 12345678901.0f);
    put_text(0, 1, "AB");
    put_text(2, 1, "XYZ");
    put_number(1, 2, 0.25f);
    put_number(2, 2, -1000.0f);
    ASSERT_STREQ(save("R.DBF"), "FILE IS SAVED");
    std::string script =
        "PYTHONIOENCODING=utf-8 /usr/bin/python3 -c \"import dbfread,sys\n"
        "t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')\n"  // the code page from byte 29
        "print(t.encoding)\n"
        "print(t.dbversion, t.header.numrecords, t.header.headerlen, t.header.recordlen)\n"
        "for f in t.fields: print(repr(f.name), f.type, f.length, f.decimal_count)\n"
        "for r in t: print(repr(list(r.values())))\" '" + path("R.DBF") + "'";
    // A blank number field reads as None and a blank text as an empty string. The default name of
    // the third column keeps its small letters because the column holds numbers, and its byte 0xFA
    // decodes to a middle dot in code page 865.
    EXPECT_EQ(run_output(script),
              "cp865\nFoxBASE+/Dbase III plus, no memory 3 129 27\n"
              "'VALUE' N 13 1\n'LABEL' C 3 0\n'3\u00B7col' N 10 3\n"
              "[1.5, 'AB', None]\n[-20.0, '', 0.25]\n[12345678848.0, 'XYZ', -1000.0]\n");
    // dbfdump shows blank fields as (NULL), texts included, and passes the 0xFA byte through
    // undecoded.
    EXPECT_EQ(run_output("dbfdump -h '" + path("R.DBF") + "'"),
              "Field 0: Type=N/Double, Title=`VALUE', Width=13, Decimals=1\n"
              "Field 1: Type=C/String, Title=`LABEL', Width=3, Decimals=0\n"
              "Field 2: Type=N/Double, Title=`3\xFA" "col', Width=10, Decimals=3\n"
              "        VALUE LABEL      3\xFA" "col \n"
              "          1.5 AB        (NULL) \n"
              "        -20.0 (NULL)        0.250 \n"
              "12345678848.0 XYZ    -1000.000 \n");
}

}  // namespace
