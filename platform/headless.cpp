// The headless backend of the tests: keys from a script, everything the
// program shows or sends kept for reading back.
#include "platform/headless.h"

#include <cstdio>
#include <deque>
#include <map>
#include <optional>

#include "platform/kit_internal.h"
#include "platform/text.h"

namespace {

constexpr int PRINTER_READY = 0x90;

// One static instance serves the whole program; its fields are public so that the free functions
// below can fill and read them directly.
class HeadlessBackend : public Backend {
public:
    void present(const ScreenBuffer&) override {}
    int next_key() override {
        // Checked before front(), which is undefined on an empty deque. Keys leave in the order
        // they were appended.
        if (script.empty()) throw KeyScriptExhausted{};
        const int key = script.front();
        script.pop_front();
        return key;
    }
    // The script is what the user types later, one key when asked: there is
    // never type-ahead to drop.
    void flush_type_ahead() override {}
    void beep() override { ++beeps; }
    void suspend() override {}
    void resume() override {}
    void shutdown() override {}
    // Host services are recorded, never carried out.
    int run_command(const std::string& command_line) override {
        // Recorded before the lookup, so a command without a preset result is listed too, and a
        // repeated one is listed each time.
        commands.push_back(command_line);
        const auto found = command_results.find(command_line);
        return found == command_results.end() ? 0 : found->second;
    }
    int printer_port(int command, int byte) override {
        // Only command 0 adds its byte to the output; other commands just get the status. The byte
        // is kept whatever the status says.
        if (command == 0) printer += static_cast<char>(byte);
        return printer_status;
    }
    const char* end_printer_job() override {
        // The pointer refers to the stored string, so it holds only until the result is set again
        // or reset. An empty name gives a pointer to "", which differs from nullptr.
        return printer_job_result ? printer_job_result->c_str() : nullptr;
    }
    // Throwing keeps the noreturn promise, since control never comes back to the caller.
    [[noreturn]] void end_process(int status) override { throw ProcessTerminated{status}; }
    // The framebuffer is kept for reading back; there is nothing to show it on.
    bool start_graphics() override { return true; }
    void stop_graphics() override {}

    std::deque<int> script;
    int beeps = 0;
    std::string printer;
    int printer_status = PRINTER_READY;
    std::optional<std::string> printer_job_result;
    std::vector<std::string> commands;
    std::map<std::string, int> command_results;
};

HeadlessBackend headless;

}  // namespace

void headless_start() {
    // The instance outlives a single session, so each field must be put back here or it would
    // carry over into the next one.
    headless.script.clear();
    headless.beeps = 0;
    headless.printer.clear();
    headless.printer_status = PRINTER_READY;
    headless.printer_job_result.reset();
    headless.commands.clear();
    headless.command_results.clear();
    set_backend(&headless);
    kit_reset();
}

void headless_keys(const std::vector<int>& keys) {
    headless.script.insert(headless.script.end(), keys.begin(), keys.end());
}

void headless_type(const std::string& text) {
    // Where char is signed, a byte such as 0x84 would be negative without the cast.
    for (char c : text) headless.script.push_back(key_for_char(static_cast<unsigned char>(c)));
}

int headless_keys_left() { return static_cast<int>(headless.script.size()); }

std::string screen_row(int row) {
    std::string text;
    if (row < 0 || row >= SCREEN_ROWS) return text;
    // A cell outside ASCII takes several UTF-8 bytes, so a byte offset in the result need not
    // equal the column.
    for (const ScreenCell& cell : kit_screen().cells[row]) append_utf8(text, cp865_to_unicode(cell.ch));
    return text;
}

std::string screen_text() {
    std::string text;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        // Put before each row but the first, so the text has no trailing newline.
        if (row > 0) text += '\n';
        text += screen_row(row);
    }
    return text;
}

unsigned char screen_char(int row, int column) { return kit_screen().cells[row][column].ch; }

unsigned char screen_attr(int row, int column) { return kit_screen().cells[row][column].attr; }

std::string screen_dump_with_attrs() {
    std::string dump;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        dump += screen_row(row);
        dump += '\n';
        for (const ScreenCell& cell : kit_screen().cells[row]) {
            // Two digits and the terminating zero: attribute 0x1F becomes "1F", and column n has
            // its pair at offset 2n of the attribute line.
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", cell.attr);
            dump += hex;
        }
        dump += '\n';
    }
    return dump;
}

int headless_beep_count() { return headless.beeps; }

std::string headless_printer_output() { return headless.printer; }

void headless_set_printer_status(int status) { headless.printer_status = status; }

int headless_printer_status() { return headless.printer_status; }

void headless_set_printer_job_result(const char* file_name) {
    // A std::string cannot be built from a null pointer, so null clears the result instead.
    if (file_name == nullptr)
        headless.printer_job_result.reset();
    else
        headless.printer_job_result = file_name;
}

const char* headless_printer_job_result() { return headless.end_printer_job(); }

std::vector<std::string> headless_commands() { return headless.commands; }

void headless_set_command_result(const std::string& command_line, int result) {
    // Matches run_command only on the identical string; setting the same line again replaces its
    // result.
    headless.command_results[command_line] = result;
}
