// The headless backend: keys from a script, the screen, beeps, printer bytes
// and commands captured for tests.  Linked into the tests only.
#pragma once

#include <string>
#include <vector>

// Raised by read_key when the script has no more keys, so a test that
// expected the program to stop sooner fails instead of hanging.
struct KeyScriptExhausted {};

// Raised by terminate_process on the headless backend, so that a test
// survives the program's end and reads its status.
struct ProcessTerminated {
    int status;
};

// Starts a fresh headless session: resets the kit (windows, hot keys,
// pushed keys, menus) and the captured output, and installs the backend.
void headless_start();
// Appends key words to the script.
void headless_keys(const std::vector<int>& keys);
// Appends a text as plain character keys ("\r" = Enter, "\x1b" = Esc).
void headless_type(const std::string& text);
int headless_keys_left();

// Screen read-back.  Rows as UTF-8 text, trailing blanks kept (80 columns).
std::string screen_row(int row);
// The whole screen, 25 lines joined by '\n'.
std::string screen_text();
// Bytes of a cell, as stored (code page 865).
unsigned char screen_char(int row, int column);
unsigned char screen_attr(int row, int column);
// Dump with attributes: each row, then a line of attribute hex pairs.
std::string screen_dump_with_attrs();

int headless_beep_count();
// Bytes sent to the printer (window prints and port output) since start.
std::string headless_printer_output();
// The status byte the printer port answers (0x90 = ready, the default
// after headless_start), so a test can have the printer not ready.
void headless_set_printer_status(int status);
int headless_printer_status();
// What end_printer_job answers: nullptr (the default) as for a spooled job,
// or the name of the file the job went to instead ("" when even that failed).
void headless_set_printer_job_result(const char* file_name);
const char* headless_printer_job_result();
// Command lines given to run_command, and what it should answer for each
// (default: 0 = started).
std::vector<std::string> headless_commands();
void headless_set_command_result(const std::string& command_line, int result);
