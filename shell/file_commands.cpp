// File commands: Load, Save, Drive, and New of the Data pull-down, with the
// file header at the top of the screen.
#include "shell/file_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/dos.h"
#include "platform/host_names.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "worksheet/dbf.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int NAME_FIELD_WIDTH = 36;
constexpr char DIRECTORY_MISSING[] = "Directory does not exist !";
const char* const drive_list[] = {"A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:", "I:", nullptr};
constexpr int DRIVE_LIST_MAX = 9;

int open_file_window() { return open_window(10, 20, 15, 59, BOX_SINGLE, 0x17, 0x11); }
constexpr int FILE_WINDOW_WIDTH = 38;                // inside its border
constexpr int HEADER_PATH_WIDTH = SCREEN_COLS - 4;  // after "(C) "

// The directory part of an absolute path, without its trailing '/' (empty
// for a file in the root, which then stays as it is).
std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A key with no character: character 0, or 0xE0 with a scan code (the
// keys of the separate cursor block).
bool is_extended_key(int key) {
    const int character = key & 0xFF;
    return character == 0 || (character == 0xE0 && (key >> 8) != 0);
}

// The field shows the end of what is typed, so the cursor stays in view.
void draw_path_field(const std::string& typed, int row, int column, int width) {
    fill_window_area(row, column, row, column + width, ' ', 0x70);
    move_window_cursor(row, column);
    const std::size_t shown = std::min(typed.size(), static_cast<std::size_t>(width));
    write_text(typed.substr(typed.size() - shown).c_str());
}

// A one-line field for a path, width cells on screen that scroll, so that
// a name as long as the host takes can be typed.  What is typed is kept as
// it is (case, '-', blanks); Esc gives an empty text, Enter or an extended
// key ends the input.  The text is code page 865, as typed.
std::string read_path_field(int row, int column, int width) {
    int saved_attr = active_window_attr();
    set_text_attr(0x70);
    show_cursor();
    std::string typed;
    draw_path_field(typed, row, column, width);
    for (;;) {
        const int key = read_key();
        const char c = static_cast<char>(key & 0xFF);
        if (is_extended_key(key) || c == '\r') break;
        if (c == 27) {
            typed.clear();
            break;
        }
        if (c == 8) {
            if (!typed.empty()) typed.pop_back();
        } else if (static_cast<unsigned char>(c) >= 0x20 && typed.size() < static_cast<std::size_t>(PATH_MAX_BYTES)) {
            typed += c;
        }
        draw_path_field(typed, row, column, width);
    }
    set_text_attr(saved_attr);
    hide_cursor();
    return typed;
}

// The file a typed name saves to: ".DBF" in place of its extension, or
// added when it has none; an extension "dbf" in any case stays as typed, so
// that the file of that name is the one replaced.
std::string file_name_for(const std::string& typed) {
    std::string extension(PATH_MAX_BYTES + 1, '\0');
    split_path(typed.c_str(), nullptr, nullptr, nullptr, extension.data());
    if (strcasecmp(extension.c_str(), ".dbf") == 0) return typed;
    return path_with_extension(typed.c_str(), ".DBF");
}

// A typed name as an absolute host path: the host drive's letter is
// dropped, a relative name is taken from the working directory.
std::string absolute_path(const std::string& name) {
    if (name.size() >= 2 && (name[0] == 'C' || name[0] == 'c') && name[1] == ':') return absolute_path(name.substr(2));
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':')) return name;
    char directory[PATH_MAX_BYTES + 1];
    if (get_working_directory(directory, sizeof directory) == nullptr) return name;
    std::string base(directory);
    return (base == "/" ? base : base + "/") + name;
}

enum class NameAnswer { none, retry, accepted };

// Whether a typed name names a file in a directory: nothing typed ends the
// question, a name without a directory (or with wildcards) asks again.
NameAnswer judge_name(const std::string& name) {
    int flags = split_path(name.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (flags == SPLIT_EXTENSION) return NameAnswer::none;
    int needed = SPLIT_DIRECTORY | SPLIT_NAME | SPLIT_EXTENSION;
    return (flags & ~SPLIT_DRIVE) == needed ? NameAnswer::accepted : NameAnswer::retry;
}

// Asks for a new name and saves under it; nullptr when nothing was typed.
const char* save_under_new_name() {
    for (;;) {
        clear_window(active_window_attr());
        std::string typed = screen_text_to_host_name(read_path_field(1, 1, NAME_FIELD_WIDTH));
        std::string name = file_name_for(typed);
        NameAnswer answer = judge_name(name);
        if (answer == NameAnswer::none) return nullptr;
        if (answer == NameAnswer::retry) continue;
        std::string path = absolute_path(name);
        if (path.size() >= sizeof current_file_path) continue;
        move_window_cursor(1, 0);
        write_text("\r ");
        clear_window_line_end();
        write_text(path_for_screen(name, FILE_WINDOW_WIDTH - 1).c_str());
        std::string directory = directory_of(path);
        if (!directory.empty() && change_directory(directory.c_str()) != 0) return DIRECTORY_MISSING;
        if (start_directory[0] != '\0') change_directory(start_directory);
        std::strcpy(current_file_path, path.c_str());
        update_extent();
        return write_dbf_file();
    }
}

}  // namespace

void show_file_header() {
    for (int row : {0, 1, 3, 4, 5}) {
        move_console_cursor(row, 0);
        clear_to_line_end();
    }
    move_console_cursor(0, 0);
    write_console_formatted("(%c) %s\r", 'A' + current_drive,
                            path_for_screen(current_file_path, HEADER_PATH_WIDTH).c_str());
}

void load_worksheet() {
    if (worksheet_modified && !confirm_discard_changes()) return;
    show_file_header();
    const char* chosen = pick_file(10, 10, 20, 65, BOX_SINGLE, 0x70, 0x71, 0x5E, 1, "*.DBF", nullptr);
    if (chosen == nullptr) return;
    std::string path(chosen);  // the picker gives no path longer than the host takes
    if (open_file_window() == 0) return;
    std::string directory = directory_of(path);
    if (!directory.empty()) change_directory(directory.c_str());
    std::snprintf(current_file_path, sizeof current_file_path, "%s", path.c_str());
    set_window_title(" Loading: ", 2, 0x1F);
    center_text(1, 0x70, path_for_screen(current_file_path, FILE_WINDOW_WIDTH).c_str());
    clear_worksheet();
    worksheet_modified = 0;
    center_text(3, 0x1A, read_dbf_file());
    wait_key();
    close_window();
    show_file_header();
}

void save_worksheet() {
    update_extent();
    if (max_col_used == 0 && max_row_used == 0 && cell_slot(0, 0) == nullptr) return;
    for (int c = 0; c <= max_col_used; ++c) classify_column(static_cast<int16_t>(c));
    if (open_file_window() == 0) return;
    set_window_title(" Save as: (dBASE3-file)", 2, 0x1F);
    center_text(1, 0x70, path_for_screen(current_file_path, FILE_WINDOW_WIDTH).c_str());
    center_text(3, 0x1A, "[Yes,No]?");
    move_window_cursor(3, 0);
    int answer = get_yes_no(0);
    const char* status = nullptr;
    if (answer == 'Y') {
        update_extent();
        status = write_dbf_file();
    } else if (answer == 'N') {
        status = save_under_new_name();
    }
    if (status != nullptr) {
        center_text(3, 0x1A, status);
        wait_key();
    }
    close_window();
}

void select_drive() {
    int drives = set_current_drive(current_drive);
    if (drives > DRIVE_LIST_MAX) drives = DRIVE_LIST_MAX;
    if (drives < 1) drives = 1;
    const char* list[DRIVE_LIST_MAX + 1];
    for (int i = 0; i < drives; ++i) list[i] = drive_list[i];
    list[drives] = nullptr;
    int chosen = pick_string(9, 3, 15, 8, BOX_SINGLE, 0x17, 0x1E, 0x5E, list, get_current_drive(), nullptr);
    if (chosen < 0) return;
    show_file_header();
    set_current_drive(chosen);
    // A drive that cannot be made current leaves the current one.
    if (get_current_drive() == chosen) current_drive = static_cast<int16_t>(chosen);
    show_file_header();
}

void new_worksheet() {
    if (!confirm_yes_no(" Erase all ")) return;
    if (worksheet_modified && !confirm_discard_changes()) return;
    clear_worksheet();
    worksheet_modified = 0;
    set_default_file_name();
    show_file_header();
}
