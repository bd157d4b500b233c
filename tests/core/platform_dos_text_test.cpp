// Text helpers and DOS services: numbers whatever the locale, code page 865,
// path splitting, the one host drive, commands and the printer.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/byte_words.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/text.h"

namespace {

// One text and the double it must give, compared exactly: a row expects the very bits of its
// literal, not a near value. A zero sign is not told apart here, since -0.0 equals 0.0.
struct NumberCase {
    const char* text;
    double expected;
};

// A number ends at the first byte that cannot continue it and the rest is dropped: "1.2.3" gives
// 1.2, "0x10" gives the 0 before the x, and "7e+" gives 7 because an exponent without digits does
// not count. Text with no number gives 0, and so does one too large for a double: "1e400" must not
// come back as infinity.
TEST(PlatformText, TextToDoubleReadsOnlyFiniteDecimalNumbers) {
    const NumberCase cases[] = {
        {"1.5", 1.5},     {"-2", -2.0},    {"1e3", 1000.0},  {" 3", 3.0},     {"inf", 0.0},
        {"nan", 0.0},     {"0x10", 0.0},   {"1,5", 1.0},     {"", 0.0},       {"1.2.3", 1.2},
        {"+.5", 0.5},     {"-.25e1", -2.5}, {"7e", 7.0},     {"7e+", 7.0},    {"2E-2x", 0.02},
        {".", 0.0},       {"-", 0.0},      {"1e400", 0.0},   {"-1e400", 0.0}, {"\t 12abc", 12.0},
        {"0.1", 0.1},     {"5.", 5.0},      {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(text_to_double(c.text), c.expected) << '"' << c.text << '"';
}

// Every shape of decimal number, read eight bytes at a time and one at a
// time, against the C library's strtod in the "C" locale (correctly rounded).
TEST(PlatformText, ReadDecimalMatchesStrtodWithAndWithoutReadAhead) {
    // The fixed seed gives the same texts in each run, so a failing one can be reproduced. The
    // remainders are taken from the generator directly, as the standard distributions may differ
    // between libraries.
    std::mt19937 random(14);
    const char digits[] = "0123456789";
    // Draws 0 to most digits. The empty run matters: it produces texts such as "-", ".", "5." and
    // "1e-", where a part of the number is missing.
    auto digit_run = [&](int most) {
        std::string run;
        for (int n = static_cast<int>(random() % (most + 1)); n > 0; --n) run += digits[random() % 10];
        return run;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : random() % 8 == 0 ? "+" : "";
        // Runs of up to 25 digits hold more than a double can, so correct rounding is tested and
        // not only exact small values.
        text += digit_run(i % 3 == 0 ? 25 : 9);
        if (random() % 2 == 0) text += "." + digit_run(i % 5 == 0 ? 25 : 9);
        if (random() % 6 == 0) text += (random() % 2 ? "e" : "E") + std::string(random() % 2 ? "-" : "") + digit_run(3);
        // With text "12" the buffer reads "12123456789x". A reader that overran the end of the
        // text would return 12123456789 instead of 12.
        const std::string padded = text + "123456789x";  // digits that must not be taken
        double expected = 0.0;
        // A digit counts only if it stands before the exponent letter: ".e5" has its first digit
        // at 2 and the e at 1, so it is no number. Without an exponent the second search gives
        // npos, which is larger than any position found.
        const bool has_digits = text.find_first_of(digits) != std::string::npos &&
                                text.find_first_of(digits) < text.find_first_of("eE");
        // strtod sets errno on a range error but does not clear it on success, so an old ERANGE
        // would make later texts be skipped.
        errno = 0;
        if (has_digits) expected = std::strtod(text.c_str(), nullptr);
        if (errno == ERANGE) continue;  // the range edges are checked below
        // The text ends at the same place in both rounds; only the limit of what may be looked at
        // moves. The first allows no byte past the text, the second allows the ten padding bytes,
        // and both must give the same answer.
        for (const char* readable_end : {padded.data() + text.size(), padded.data() + padded.size()}) {
            double value = -1.0;
            const DecimalRead read = read_decimal(padded.data(), padded.data() + text.size(), readable_end, &value);
            EXPECT_EQ(read, has_digits ? DecimalRead::Number : DecimalRead::NoNumber) << text;
            EXPECT_EQ(value, expected) << text;
            // The comparison above takes -0.0 and 0.0 as equal, so the sign is checked apart: "-0"
            // must keep its minus, while a lone "-" gives a positive zero.
            EXPECT_EQ(std::signbit(value), has_digits && std::signbit(expected)) << text;
        }
    }
}

// The one-word reading of the number fields: every text of the plain form
// [-] digits [. digits] in one to eight bytes is taken, with strtod's value
// to the bit; any other is left to read_decimal.  Bytes after the text
// (digits and a point) may be looked at but never taken.
TEST(PlatformText, PlainDecimalTakesExactlyItsFormWithStrtodsValue) {
    std::mt19937 random(15);
    const char alphabet[] = "0123456789.-+e ";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Lengths run from 0 to 9, so both the empty text and one byte more than the form allows
        // are tried. Two draws in three are digits only; otherwise few texts would be plain.
        for (int n = static_cast<int>(random() % 10); n > 0; --n)
            text += random() % 3 != 0 ? alphabet[random() % 10] : alphabet[random() % 15];
        // The eight bytes added here leave a full word readable even behind an empty text. They
        // begin with digits and hold a point, so taking one by mistake changes the value or the
        // verdict.
        const std::string padded = text + "12.34567";
        const std::size_t point = text.find('.');
        const std::size_t digits_from = text[0] == '-' ? 1 : 0;
        // This states the form independently of the reader. A minus is skipped only in front, so
        // "1-2" fails; "-" and "." fail for want of a digit; "5." and ".5" pass; a second point
        // fails.
        const bool plain = !text.empty() && text.size() <= 8 &&
                           text.find_first_of("0123456789") != std::string::npos &&
                           text.find_first_not_of("0123456789.", digits_from) == std::string::npos &&
                           (point == std::string::npos || text.find('.', point + 1) == std::string::npos);
        double value = -1.0;
        ASSERT_EQ(read_plain_decimal(padded.data(), padded.data() + text.size(), &value), plain) << text;
        if (!plain) continue;
        const double expected = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(value, expected) << text;
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
}

// Only numbers too large are BeyondDouble; "1e-400" is too small and still a Number. The whole
// value decides, not the exponent alone: "0.001e312" is 1e309, above the largest double of about
// 1.8e308. Exponents of nine and twelve digits check that a long one does not wrap round into
// range.
TEST(PlatformText, ReadDecimalTellsNumbersBeyondDouble) {
    const struct {
        const char* text;
        DecimalRead read;
    } cases[] = {
        {"1e400", DecimalRead::BeyondDouble},   {"-3e309", DecimalRead::BeyondDouble},
        {"0.001e312", DecimalRead::BeyondDouble}, {"1e-400", DecimalRead::Number},
        {"123e-999999999", DecimalRead::Number}, {"9e999999999999", DecimalRead::BeyondDouble},
        {"3e200", DecimalRead::Number},         {"inf", DecimalRead::NoNumber},
    };
    for (const auto& c : cases) {
        // The start value of -1 shows that zero is really written on a refusal, not just left
        // over.
        double value = -1.0;
        const char* end = c.text + std::strlen(c.text);
        EXPECT_EQ(read_decimal(c.text, end, end, &value), c.read) << c.text;
        if (c.read != DecimalRead::Number) {
            EXPECT_EQ(value, 0.0) << c.text;
        }
    }
}

TEST(PlatformText, TextToDoubleIgnoresADecimalCommaLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by its next call, so the name is copied
    // before the loop tries others. The locale belongs to the whole process and is put back at the
    // end.
    const std::string saved = old != nullptr ? old : "C";
    // Any comma locale the machine has; without one the check still runs in C.
    for (const char* name : {"de_DE.UTF-8", "da_DK.UTF-8", "nb_NO.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
    EXPECT_EQ(text_to_double("2.75"), 2.75);
    // In a comma locale strtod would read 2.75 here; the comma must end the number instead.
    EXPECT_EQ(text_to_double("2,75"), 2.0);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PlatformText, TextToLongAndCase) {
    EXPECT_EQ(text_to_long("  -42x"), -42);
    EXPECT_EQ(text_to_long("+7"), 7);
    EXPECT_EQ(text_to_long("abc"), 0);
    // Values outside the range of long stop at its limits instead of wrapping.
    EXPECT_EQ(text_to_long("99999999999999999999999"), LONG_MAX);
    EXPECT_EQ(text_to_long("-99999999999999999999999"), LONG_MIN);
    EXPECT_EQ(to_upper('a'), 'A');
    EXPECT_EQ(to_upper('\x86'), '\x86');  // code-page letters are not ASCII
    EXPECT_EQ(to_lower('Z'), 'z');
    EXPECT_LT(compare_text("'all'", "A"), 0);
    // 0x9B is 155 as an unsigned byte, above 'z' at 122. Compared as signed char it would be
    // negative and sort first.
    EXPECT_GT(compare_text("\x9B", "z"), 0);  // unsigned byte order
    EXPECT_EQ(compare_text("ab", "ab"), 0);
    EXPECT_LT(compare_text("ab", "abc"), 0);
}

TEST(PlatformText, CodePage865Glyphs) {
    EXPECT_EQ(cp865_to_unicode(0x01), 0x263Au);  // smiling face
    EXPECT_EQ(cp865_to_unicode(0x1F), 0x25BCu);
    EXPECT_EQ(cp865_to_unicode('A'), static_cast<unsigned>('A'));
    EXPECT_EQ(cp865_to_unicode(0x7F), 0x2302u);
    EXPECT_EQ(cp865_to_unicode(0x9B), 0x00F8u);  // o slash: where 437 has the cent sign
    EXPECT_EQ(cp865_to_unicode(0x9D), 0x00D8u);
    EXPECT_EQ(cp865_to_unicode(0xAF), 0x00A4u);
    EXPECT_EQ(cp865_to_unicode(0xFA), 0x00B7u);  // the middle dot of "1·col"
    EXPECT_EQ(cp865_to_unicode(0xFD), 0x00B2u);
    EXPECT_EQ(cp865_to_unicode(0xC4), 0x2500u);
    // The loop starts at 1 because 0 is the answer for a character without a byte, as below.
    // Coming back to the same byte also requires that no two bytes share a glyph.
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(unicode_to_cp865(cp865_to_unicode(static_cast<unsigned char>(b))), b) << b;
    EXPECT_EQ(unicode_to_cp865(0x00A2), 0);  // the cent sign has no byte here
    EXPECT_EQ(unicode_to_cp865(0x4E00), 0);
}

// The flags are a sum of 16 drive, 8 directory, 4 name, 2 extension and 1 wildcard, as the rows
// show: "A:NAME.DBF" is 16 + 4 + 2 = 22. A path starting with "/" also gets the 16 although its
// drive text is empty, so "/NAME.DBF" is 30 but "sub/NAME.DBF" is 14.
struct SplitCase {
    const char* path;
    int flags;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
};

TEST(PlatformDos, SplitPath) {
    const SplitCase cases[] = {
        {"/home/ann/DATA.DBF", 30, "", "/home/ann/", "DATA", ".DBF"},
        {"C:/x/y.dbf", 30, "C:", "/x/", "y", ".dbf"},
        {".DBF", 2, "", "", "", ".DBF"},
        {"NAME.DBF", 6, "", "", "NAME", ".DBF"},
        {"A:NAME.DBF", 22, "A:", "", "NAME", ".DBF"},
        {"sub/NAME.DBF", 14, "", "sub/", "NAME", ".DBF"},
        {"/data/*.DBF", 31, "", "/data/", "*", ".DBF"},
        {"/NAME.DBF", 30, "", "/", "NAME", ".DBF"},
        {"/my.dir/file", 28, "", "/my.dir/", "file", ""},
        {"/a/..", 24, "", "/a/..", "", ""},
        {"", 0, "", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        // The "?" must be gone afterwards: a part that is absent is written as an empty string,
        // not left untouched.
        char drive[PATH_MAX_BYTES + 1] = "?";
        char directory[PATH_MAX_BYTES + 1] = "?";
        char name[PATH_MAX_BYTES + 1] = "?";
        char extension[PATH_MAX_BYTES + 1] = "?";
        EXPECT_EQ(split_path(c.path, drive, directory, name, extension), c.flags) << c.path;
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(extension, c.extension) << c.path;
    }
    // Each output may be null when only the flags are wanted.
    EXPECT_EQ(split_path("/a/b.c", nullptr, nullptr, nullptr, nullptr), 30);
    // One character longer than PATH_MAX_BYTES: the path is refused as a whole, with flags 0 and
    // an empty name, not cut to fit.
    const std::string too_long = "/" + std::string(PATH_MAX_BYTES, 'x');
    char name[PATH_MAX_BYTES + 1] = "?";
    EXPECT_EQ(split_path(too_long.c_str(), nullptr, nullptr, name, nullptr), 0);
    EXPECT_STREQ(name, "");
}

// Keeps the working directory of the test process as it was.
class PlatformDosDirectories : public ::testing::Test {
protected:
    void SetUp() override { saved = std::filesystem::current_path(); }
    void TearDown() override { std::filesystem::current_path(saved); }
    std::filesystem::path saved;
};

// The handler takes no argument of the test's own, so it reports through this variable. -1 means
// nothing was reported yet, which the test checks after selecting the host drive.
int reported_device_word = -1;
void record_device_word(int, int device_word, int, int) { reported_device_word = device_word; }

TEST_F(PlatformDosDirectories, AnotherDriveIsReportedNotReady) {
    install_critical_error_handler(record_device_word);
    set_current_drive(HOST_DRIVE);
    EXPECT_EQ(reported_device_word, -1);
    set_current_drive(1);
    EXPECT_EQ(reported_device_word, 1);  // B:, a disk drive
    EXPECT_EQ(get_current_drive(), HOST_DRIVE);
    install_critical_error_handler(nullptr);
}

TEST_F(PlatformDosDirectories, OnlyDriveCExists) {
    EXPECT_EQ(get_current_drive(), HOST_DRIVE);
    // The answer is 3 whether the drive was accepted or refused; only get_current_drive tells
    // whether the change took place.
    EXPECT_EQ(set_current_drive(0), 3);
    EXPECT_EQ(get_current_drive(), HOST_DRIVE);
    EXPECT_EQ(set_current_drive(HOST_DRIVE), 3);

    ASSERT_EQ(change_directory("/tmp"), 0);
    char buffer[PATH_MAX_BYTES];
    // The path is read back from the system because /tmp may be a symbolic link. The leading slash
    // is dropped since get_drive_directory answers without it.
    const std::string tmp = std::filesystem::current_path().string().substr(1);
    ASSERT_EQ(get_drive_directory(0, buffer), 0);
    EXPECT_EQ(buffer, tmp);
    // This call counts drives from 1, with 0 for the current one, while set_current_drive counts
    // from 0; hence the + 1 for the same drive. 1 and 4 below are A: and D:.
    ASSERT_EQ(get_drive_directory(HOST_DRIVE + 1, buffer), 0);
    EXPECT_EQ(buffer, tmp);
    EXPECT_EQ(get_drive_directory(1, buffer), -1);
    EXPECT_EQ(get_drive_directory(4, buffer), -1);

    EXPECT_EQ(change_directory("A:/tmp"), -1);
    EXPECT_EQ(change_directory("/no/such/directory"), -1);
    EXPECT_EQ(change_directory("C:/"), 0);
    EXPECT_EQ(std::filesystem::current_path(), "/");
    EXPECT_EQ(change_directory("C:"), 0);  // a drive alone changes nothing
    EXPECT_EQ(change_directory(""), 0);
    EXPECT_EQ(std::filesystem::current_path(), "/");

    EXPECT_TRUE(directory_exists("/tmp"));
    EXPECT_TRUE(directory_exists("c:/tmp"));
    EXPECT_FALSE(directory_exists("B:/tmp"));
    EXPECT_FALSE(directory_exists("/no/such/directory"));

    char small[4];
    EXPECT_EQ(get_working_directory(small, sizeof small), small);  // "/" fits
    ASSERT_EQ(change_directory("/tmp"), 0);
    // "/tmp" needs five bytes with its terminator; a buffer too small gives null, not a shortened
    // path.
    EXPECT_EQ(get_working_directory(small, 2), nullptr);
}

TEST_F(PlatformDosDirectories, ADeepDirectoryIsTheDriveDirectoryAsAWhole) {
    // Two names of 200 characters make a path of over 400 bytes while each stays within the usual
    // 255 byte limit for one name. The process id keeps runs at the same time apart.
    const std::filesystem::path deep =
        std::filesystem::temp_directory_path() / ("brivane-dos-" + std::to_string(getpid())) /
        std::string(200, 'd') / std::string(200, 'e');
    std::filesystem::create_directories(deep);
    ASSERT_EQ(change_directory(deep.c_str()), 0);
    char buffer[PATH_MAX_BYTES];
    ASSERT_EQ(get_drive_directory(0, buffer), 0);
    EXPECT_EQ("/" + std::string(buffer), std::filesystem::current_path().string());
    // The process leaves the tree before it is deleted. Two parents up from deep is the directory
    // with the process id, so both long levels go with it.
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(deep.parent_path().parent_path());
}

// run_command without a display: the real shell runs, nothing to suspend.
class PlatformDosCommands : public ::testing::Test {
protected:
    void SetUp() override {
        saved_backend = current_backend();
        set_backend(nullptr);
        // COMSPEC chooses the shell run_command starts, so a value from the caller's environment
        // would change the results.
        unsetenv("COMSPEC");
        const char* pager = std::getenv("PAGER");
        // Copied because a later setenv may invalidate the pointer from getenv. had_pager keeps an
        // unset variable apart from an empty one, so that TearDown can restore either.
        saved_pager = pager != nullptr ? pager : "";
        had_pager = pager != nullptr;
        scratch = std::filesystem::temp_directory_path() /
                  ("brivane-cmd-" + std::to_string(getpid()));
        std::filesystem::create_directories(scratch);
    }
    void TearDown() override {
        unsetenv("COMSPEC");
        if (had_pager) setenv("PAGER", saved_pager.c_str(), 1);
        else unsetenv("PAGER");
        std::filesystem::remove_all(scratch);
        set_backend(saved_backend);
    }
    Backend* saved_backend = nullptr;
    std::string saved_pager;
    bool had_pager = false;
    std::filesystem::path scratch;
};

// The answer tells only whether the command started, so "exit 3" gives 0 too. The marker file
// proves that the shell really ran the line.
TEST_F(PlatformDosCommands, StartedCommandsAnswerZeroWhateverTheyDid) {
    EXPECT_EQ(run_command("true"), 0);
    EXPECT_EQ(run_command("exit 3"), 0);
    const std::string marker = (scratch / "ran").string();
    EXPECT_EQ(run_command(("echo x > " + marker).c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(PlatformDosCommands, CommandsThatCannotStartAnswerNonzero) {
    EXPECT_NE(run_command("brivane-no-such-command-here"), 0);
    EXPECT_NE(run_command(std::string(124, 'x').c_str()), 0);
    // "true" and 119 spaces make 123 characters; the spaces lengthen the line without changing the
    // command.
    EXPECT_EQ(run_command(("true" + std::string(119, ' ')).c_str()), 0);  // 123: still allowed
    setenv("COMSPEC", "/no/such/shell", 1);
    EXPECT_NE(run_command("true"), 0);
    setenv("COMSPEC", "/bin/sh", 1);
    EXPECT_EQ(run_command("true"), 0);
}

TEST_F(PlatformDosCommands, TypeIntoMoreShowsTheFileInThePagerWithoutAShell) {
    // The file name reaches the pager as it is: no expansion, no second command.
    setenv("PAGER", "touch", 1);
    // With touch as the pager, the file that appears bears the name the pager received. A shell
    // would have expanded $HOME and taken x as a second command.
    const std::string file = (scratch / "$HOME;x").string();
    EXPECT_EQ(run_command(("type " + file + "|more").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    const std::string other = (scratch / "upper").string();
    EXPECT_EQ(run_command(("TYPE " + other + " | MORE").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(other));
    setenv("PAGER", "brivane-no-such-pager", 1);
    EXPECT_NE(run_command("type shelp.txt|more"), 0);
}

TEST(PlatformDosHeadless, CommandsPrinterAndEndAreRecorded) {
    headless_start();
    // Only commands given a result here answer with it; the other one answers 0. Both are recorded
    // in order and word for word, the one with the bar as a single entry.
    headless_set_command_result("readme.com", 1);
    EXPECT_EQ(run_command("readme.com"), 1);
    EXPECT_EQ(run_command("type shelp.txt|more"), 0);
    EXPECT_EQ(headless_commands(), (std::vector<std::string>{"readme.com", "type shelp.txt|more"}));

    // The call with 2 sends nothing: the recorded output below holds just the four bytes sent with
    // 0.
    EXPECT_EQ(printer_port_io(2, 0, 0), 0x90);
    for (char c : std::string("ab\r\n")) EXPECT_EQ(printer_port_io(0, c, 0), 0x90);
    EXPECT_EQ(end_printer_job(), nullptr);
    EXPECT_EQ(headless_printer_output(), "ab\r\n");

    try {
        // Under the headless backend the end of the process arrives as an exception carrying the
        // status, so the test can go on; FAIL is reached only if the call returns.
        terminate_process(4);
        FAIL() << "terminate_process returned";
    } catch (const ProcessTerminated& end) {
        EXPECT_EQ(end.status, 4);
    }
}

int reported_code = -1;
int reported_device = -1;
void record_device_error(int error_code, int device_word, int, int) {
    reported_code = error_code;
    reported_device = device_word;
}

TEST(PlatformDos, DeviceErrorsReachTheHandler) {
    install_critical_error_handler(record_device_error);
    report_device_error(1);
    EXPECT_EQ(reported_device, 1);  // B:
    EXPECT_EQ(reported_code, 2);    // drive not ready
    // A negative device stays negative in the word the handler gets, which is how it tells other
    // devices from disk drives numbered from 0.
    report_device_error(-1);
    EXPECT_LT(reported_device, 0);  // not a disk
    install_critical_error_handler(nullptr);
}

TEST(PlatformDos, MemoryFigureFitsSevenDigits) {
    const unsigned long left = free_memory_left();
    EXPECT_GT(left, 0UL);
    // The largest number of seven digits; a machine with more memory must still report a figure
    // within it.
    EXPECT_LE(left, 9999999UL);
}

}  // namespace
