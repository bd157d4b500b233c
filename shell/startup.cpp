// Program start, the menu tree and its loop, help, the critical-error
// handler and Exit.
#include "shell/startup.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/kit.h"
#include "shell/handlers.h"
#include "shell/look.h"
#include "shell/prompts.h"
#include "stats/ln_factorial.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

// Drive in use when the program started. Help switches to it while it runs, and Exit returns to
// it.
int16_t start_drive = 0;
// Drive the program is working on, selected again when help ends; it equals start_drive at first.
int16_t current_drive = 0;

namespace {

const char KEY_HELP_LINE[] = "Keys: <Enter> <Esc> Arrow-keys <Del> or mouse. <F1> for help.";

// One menu entry, with row counted inside its menu. function stays null for an entry that opens a
// pull-down or acts through a hook.
struct ItemDef {
    int row;
    const char* text;
    char letter;
    int tag;
    int flags;
    KitFunction function;
};

struct PullDownDef {
    int top, left, bottom, right;
    int initial_tag;
    int type;
    const ItemDef* items;
    int item_count;
};

const ItemDef FILE_ITEMS[] = {
    {0, " Load  ", 'L', 11, 0x10, load_worksheet},
    {1, " Save  ", 'S', 12, 4, save_worksheet},
    {2, " Drive ", 'D', 13, 4, select_drive},
    {3, " Print ", 'P', 14, 0x10, print_sample_listing},
};

// Row 2 is left out, which leaves a blank line between the two groups; the other pull-downs part
// their groups the same way.
const ItemDef DATA_ITEMS[] = {
    {0, " Edit Data        ", 'D', 21, 0x10, edit_worksheet},
    {1, " New              ", 'N', 22, 0x10, new_worksheet},
    {3, " 1: Delete Column ", '1', 23, 4, delete_column},
    {4, " 2: Insert Column ", '2', 24, 4, insert_column},
    {5, " 3: Swap Columns  ", '3', 25, 4, swap_columns},
    {6, " 4: Delete Sample ", '4', 26, 4, delete_sample_rows},
    {7, " 5: Keep Sample   ", '5', 27, 4, keep_sample_rows},
    {8, " 6: Sort on Colum ", '6', 28, 4, sort_on_column},
    {9, " 7: Erase cells   ", '7', 29, 0x10, erase_missing_cells},
};

// The letter of an entry is the first capital in its text, which is why some texts start in lower
// case: " cross Table" answers to T and " unpaired 2x2 table (Fisher" to F. Letters must differ
// within one menu.
const ItemDef PROPORTION_ITEMS[] = {
    {0, " cross Table of character columns                   ", 'T', 41, 0x10, run_cross_table},
    {2, " Binomial distribution                [Direct input]", 'B', 42, 0x10,
     run_binomial_distribution},
    {3, " Single proportion (conf. lim. of p ) [Direct input]", 'S', 43, 0x10,
     run_single_proportion},
    {5, " unpaired 2x2 table (Fisher, X\xFD-test) [Direct input]", 'F', 44, 0x10,
     run_unpaired_two_by_two},
    {6, " Paired 2x2 table (Binomial, McNemar) [Direct input]", 'P', 45, 0x10,
     run_paired_two_by_two},
    {8, " Chi-squared test (rxk table) & trend [Direct input]", 'C', 46, 0x10,
     run_rxk_chi_square},
    {9, " Mantel-Haenszel test (2x2 tables)                  ", 'M', 47, 0x10,
     run_mantel_haenszel},
    {11, " Life table (Kaplan-Meier)                          ", 'L', 48, 0x10, run_life_table},
};

const ItemDef QUANTITATIVE_ITEMS[] = {
    {0, " Median of single variable     ", 'M', 51, 0x10, run_median_percentiles},
    {2, " correlation (Spearman)        ", 'S', 52, 0x10, run_correlation},
    {4, " n-sample test (Kruskal-Wallis)", 'K', 53, 0x10, run_n_sample_test},
    {5, " one-sample test (Friedman)    ", 'F', 54, 0x10, run_one_sample_test},
};

// N is deduced from the array, so item_count follows when an entry is added or removed; the
// window's bounds do not and must be adjusted by hand.
template <int N>
constexpr PullDownDef pull_down(int top, int left, int bottom, int right, int initial_tag,
                                int type, const ItemDef (&items)[N]) {
    return {top, left, bottom, right, initial_tag, type, items, N};
}

// The bounds include the border, and the inside fits the entries exactly: rows 3 to 8 leave four
// lines for four entries, columns 1 to 9 leave seven cells for texts of seven characters. The left
// edge is the title's offset in the bar plus 1, as with Data at 7 and 8.
const PullDownDef FILE_MENU = pull_down(3, 1, 8, 9, 11, 8, FILE_ITEMS);
const PullDownDef DATA_MENU = pull_down(3, 8, 14, 27, 21, 8, DATA_ITEMS);
const PullDownDef PROPORTION_MENU = pull_down(3, 25, 16, 78, 41, 0x28, PROPORTION_ITEMS);
const PullDownDef QUANTITATIVE_MENU = pull_down(3, 46, 10, 78, 51, 0x28, QUANTITATIVE_ITEMS);

void add_item(const ItemDef& item, int column) {
    add_menu_item(item.row, column, item.text, item.letter, item.tag, item.flags, item.function,
                  0, 0);
}

// Must directly follow the add_item of the bar entry it belongs to, while the bar's own begin_menu
// is still open; the nesting of the calls builds the tree.
void define_pull_down(const PullDownDef& menu) {
    begin_menu(menu.top, menu.left, menu.bottom, menu.right, BOX_SINGLE, 0x17, 0x10, nullptr);
    for (int i = 0; i < menu.item_count; ++i) add_item(menu.items[i], 0);
    end_menu(menu.initial_tag, menu.type, 0, 0, 0x1E, 0x1B, 0x13, 0x5E);
}

void define_menu_tree() {
    begin_menu(2, 1, 2, 78, BOX_NONE, 0x03, 0x13, nullptr);
    add_item({0, " File ", 'F', 10, 1, nullptr}, 0);
    define_pull_down(FILE_MENU);
    add_item({0, " Data ", 'D', 20, 1, nullptr}, 7);
    define_pull_down(DATA_MENU);
    add_item({0, " Sample ", 'S', 30, 0, nullptr}, 14);
    // The call names no entry: its place right after add_item ties the hook to " Sample ". The
    // same holds for the hint on " Exit ".
    set_item_hooks(define_sample);
    add_item({0, " Proportions/rates ", 'P', 40, 1, nullptr}, 24);
    define_pull_down(PROPORTION_MENU);
    add_item({0, " Quantitative variables ", 'Q', 50, 1, nullptr}, 45);
    define_pull_down(QUANTITATIVE_MENU);
    add_item({0, " Exit ", 'E', 90, 0, exit_program}, 72);
    set_item_hooks(show_exit_hint);
    end_menu(20, 1, 0, 0, 0x1E, 0x1B, 0x00, 0x5E);
}

// The working directory as a host path: "/" and what the drive reports, so
// the root is "/" alone and a subdirectory has no trailing '/'.  Left empty
// when it does not fit: Exit then stays where it is and help comes back to
// the directory it was called in.
void record_start_directory() {
    char directory[PATH_MAX_BYTES];
    // The stored path needs one byte for the leading '/' and one for the terminator, so a
    // directory of length L fits only if L + 2 bytes are available.
    if (get_drive_directory(0, directory) != 0 ||
        std::strlen(directory) + 1 >= sizeof start_directory) {
        start_directory[0] = '\0';
        return;
    }
    std::snprintf(start_directory, sizeof start_directory, "/%s", directory);
}

// Empty when the directory cannot be determined; show_help then has nothing to return to and skips
// the change.
std::string working_directory() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : "";
}

// The help files stand beside the programs.
std::string program_directory() {
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    path[length] = '\0';
    // Cuts the program's name off the path: /opt/tools/prog gives /opt/tools. For /prog the cut
    // would leave an empty string, so the root is returned separately. Without a usable path the
    // current directory stands in.
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return ".";
    if (slash == path) return "/";
    *slash = '\0';
    return path;
}

// Brings the system up in its fixed order and shows the start screen.
void start_up() {
    char key_help[SCREEN_COLS + 1];
    // Padded to 80 characters so that the line fills its whole screen row.
    std::snprintf(key_help, sizeof key_help, "%-80s", KEY_HELP_LINE);
    clear_console();
    move_console_cursor(0, 0);
    write_console_text("brivane - statistics on a worksheet");
    show_wait_box(1);
    set_break_checking(0);
    install_critical_error_handler(critical_error_handler);
    // Comes before clear_worksheet and any other worksheet work, so that its notices already have
    // boxes to appear in.
    install_worksheet_notices();
    init_video();
    init_mouse();
    hide_cursor();
    // The worksheet cannot exist without its grid, so a failure here ends the program with status
    // 1 before clear_worksheet is reached.
    if (!allocate_cell_grid()) terminate_process(1);
    set_hot_key(KEY_ALT_P, print_window_hot_key, 0);
    set_hot_key(KEY_F1, show_help, 0);
    build_ln_factorial();
    bind_name_tables();
    for (int16_t& size : sample_size) size = 0;
    start_drive = current_drive = static_cast<int16_t>(get_current_drive());
    // Taken before any command can change the directory, since both Exit and help return to it.
    record_start_directory();
    set_default_file_name();
    clear_worksheet();
    // A fresh worksheet counts as unmodified; otherwise Exit would ask about changes nobody made.
    worksheet_modified = 0;
    clear_console();
    show_wait_box(0);
    move_console_cursor(0, 0);
    write_console_text(key_help);
    move_console_cursor(24, 1);
    write_console_formatted("(%d columns * %d rows)", MAX_COLS, MAX_ROWS);
    wait_key();
}

}  // namespace

// The menu tree is defined anew before each run of the menu. A result of -1 ends the program only
// when the kit reports an error code above 1; otherwise the menu simply comes up again. The normal
// way out is exit_program, which terminates from within run_menu.
void brivane_main() {
    start_up();
    for (;;) {
        define_menu_tree();
        int chosen = run_menu();
        if (chosen == -1 && kit_error_code() > 1) terminate_process(1);
    }
}

// Covers the full screen with a window, runs the viewer from the program's directory, then
// restores directory, drive and screen. If the window cannot be opened, nothing has been changed
// yet.
void show_help() {
    if (open_window(0, 0, 24, 79, BOX_NONE, 7, 7) == 0) return;
    set_current_drive(start_drive);
    // The viewer runs in its own directory, where it finds its text; the
    // relative names keep the command lines short whatever that path is.
    std::string before = working_directory();
    change_directory(program_directory().c_str());
    // A nonzero result means that the viewer did not run properly, and the plain text is then
    // paged instead.
    if (run_command("./readme.com") != 0) run_command("type shelp.txt|more");
    if (start_directory[0] != '\0') {
        change_directory(start_directory);
    } else if (!before.empty()) {
        change_directory(before.c_str());
    }
    // The drive is switched back last, because the directory just restored belongs to the start
    // drive.
    set_current_drive(current_drive);
    close_window();
}

void critical_error_handler(int /*error_code*/, int device_word, int /*bp*/, int /*si*/) {
    // Bit 15 of the device word separates devices from disks, and the cast to 16 bits turns it
    // into the sign. For a disk the low byte is the drive number, counted from 0, so 2 is reported
    // as drive C.
    if (static_cast<int16_t>(device_word) < 0) {
        print_dollar_string("\r Device error                $");
    } else {
        char message[32];
        // The DOS print call stops at '$', so each message must end with one. This text takes 31
        // bytes with its terminator and just fits the buffer.
        std::snprintf(message, sizeof message, "\r Disk error on drive %c:     $",
                      'A' + (device_word & 0xFF));
        print_dollar_string(message);
    }
    return_from_critical_error(-1);
}

// Returning early leaves the menu running. Past the question the order matters: the cells are
// cleared while the grid still exists, and the drive is selected before its directory.
void exit_program() {
    if (worksheet_modified && !confirm_discard_changes()) return;
    clear_worksheet();
    release_cell_grid();
    set_current_drive(start_drive);
    if (start_directory[0] != '\0') change_directory(start_directory);
    clear_console();
    show_cursor();
    terminate_process(0);
}

// Runs as the hook of " Exit " and only shows the hint; leaving the program is the work of
// exit_program.
void show_exit_hint() {
    if (open_window(5, 64, 6, 76, BOX_NONE, MESSAGE_BOX_BORDER, MESSAGE_BOX_TEXT) == 0) return;
    write_text(" EXIT to DOS\n   <Enter>");
    // Zero results from read_key are passed over, so the hint stays until a real key arrives.
    while (read_key() == 0) {
    }
    close_window();
}
