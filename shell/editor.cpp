// The worksheet editor: move a cursor over a view of the grid, type numbers
// and texts into cells, delete cells and rename columns.
#include "shell/editor.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/dos.h"
#include "platform/host_names.h"
#include "platform/kit.h"
#include "platform/text.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"


namespace {

constexpr int VIEW_ROWS = 10;
constexpr int VIEW_COLS = 5;
constexpr int CELL_WIDTH = 13;
constexpr int FIRST_VIEW_ROW = 7;
constexpr int HEADER_ROW = 5;
constexpr int CONTENT_ROW = 3;
constexpr int ENTRY_WIDTH = 8;
constexpr int RENAME_WIDTH = 10;

constexpr int WINDOW_ATTR = 0x1A;
constexpr int LINE_ATTR = 0x17;
constexpr int CELL_ATTR = 0x1E;
constexpr int CURSOR_ATTR = 0x70;
constexpr int TITLE_ROOM = 75;  // the top border of the window, columns 1 to 77, between its corners

// Each column takes its 13 cells and one for the line after it, hence the step of 14: column 0
// fills 6 to 18 with a line at 19, and column 4 fills 62 to 74, the last interior column.
int view_column_start(int k) { return 6 + 14 * k; }

// Writes text byte by byte as glyphs: a control byte typed into a cell or
// read from a file shows as itself and never moves the cursor.
void put_text(int row, int column, int attr, const char* text) {
    for (; *text != '\0' && column < 75; ++text, ++column) write_char_at(row, column, attr, *text);
}

// An apostrophe and the text for a text cell, "%g" of the value for a number.
void put_cell(int row, int column, const Cell& cell) {
    char shown[24];
    if (cell.kind == CELL_TEXT) {
        std::snprintf(shown, sizeof shown, "'%s", cell.text);
    } else {
        // "%g" shows six significant digits, so a stored 1234567 appears as 1.23457e+06; the cell
        // itself keeps its value.
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(cell.value));
    }
    put_text(row, column, CELL_ATTR, shown);
}

void draw_free_memory() {
    set_text_attr(WINDOW_ATTR);
    // Blanked first, since a shorter number would leave digits of the previous one behind.
    fill_window_area(1, 68, 1, 74, ' ', WINDOW_ATTR);
    move_window_cursor(1, 68);
    write_formatted("%lu", free_memory_left());
}

// Rows past the end of the grid (a view aligned to ten rows in an edition
// whose row count is no multiple of ten) stay blank and read nothing.
void draw_row_labels() {
    for (int i = 0; i < VIEW_ROWS; ++i) {
        int row = view_top_row + i;
        int screen_row = FIRST_VIEW_ROW + i;
        fill_window_area(screen_row, 0, screen_row, 4, ' ', WINDOW_ATTR);
        if (row >= MAX_ROWS) continue;
        unsigned char flag = sample_members[current_sample][row];
        // The member flag is itself the character shown; 0 shows as a blank.
        write_char_at(screen_row, 0, WINDOW_ATTR, flag != 0 ? static_cast<char>(flag) : ' ');
        char number[12];
        std::snprintf(number, sizeof number, "%4d", row + 1);
        put_text(screen_row, 1, WINDOW_ATTR, number);
    }
}

void draw_column_headers() {
    for (int k = 0; k < VIEW_COLS; ++k) {
        int column = view_left_col + k;
        int start = view_column_start(k);
        fill_window_area(HEADER_ROW, start, HEADER_ROW, start + CELL_WIDTH - 1, ' ', CELL_ATTR);
        if (column >= MAX_COLS) continue;
        // Two bytes beyond the name: the apostrophe and the terminator.
        char header[COLUMN_NAME_MAX + 2];
        std::snprintf(header, sizeof header, "'%s", column_names[column]);
        put_text(HEADER_ROW, start, WINDOW_ATTR, header);
    }
}

void draw_cells() {
    set_text_attr(CELL_ATTR);
    for (int i = 0; i < VIEW_ROWS; ++i) {
        int row = view_top_row + i;
        for (int k = 0; k < VIEW_COLS; ++k) {
            int column = view_left_col + k;
            int start = view_column_start(k);
            int screen_row = FIRST_VIEW_ROW + i;
            fill_window_area(screen_row, start, screen_row, start + CELL_WIDTH - 1, ' ', CELL_ATTR);
            if (row >= MAX_ROWS || column >= MAX_COLS) continue;
            if (const Cell* cell = cell_slot(row, column)) put_cell(screen_row, start, *cell);
        }
    }
}

// Drawn once when the editor opens. Later redraws fill only the areas between the lines, so the
// lines survive them.
void draw_frame() {
    set_window_title(path_for_screen(current_file_path, TITLE_ROOM).c_str(), 2, 0x1F);
    set_text_attr(WINDOW_ATTR);
    move_window_cursor(1, 0);
    write_formatted("* %s (n= %d)", sample_names[current_sample], sample_size[current_sample]);
    for (int row : {2, 4, 6}) draw_window_hline(row, 0, 75, BOX_SINGLE, LINE_ATTR);
    // The verticals run over rows 4 to 16, the last interior row: they cross the lines at rows 4
    // and 6 and join the bottom border.
    for (int column : {5, 19, 33, 47, 61, 75}) draw_window_vline(4, column, 13, BOX_SINGLE, LINE_ATTR);
}

void show_cursor_content() {
    fill_window_area(CONTENT_ROW, 1, CONTENT_ROW, 74, ' ', CELL_ATTR);
    if (const Cell* cell = cell_slot(edit_row, edit_col)) put_cell(CONTENT_ROW, 1, *cell);
}

// Relies on move_cursor keeping the edited cell within the view; a position outside the window
// would be refused and the cursor left behind.
void move_to_cursor_cell() {
    move_window_cursor(edit_row - view_top_row + FIRST_VIEW_ROW,
                       view_column_start(edit_col - view_left_col));
}

// A number entry must already have passed is_well_formed_number, as enter_cell sees to: the result
// of parse_number is not looked at here.
void store_entry(Cell& cell, const char* entry, bool number) {
    if (number) {
        double value;
        parse_number(entry, &value);
        cell.kind = CELL_NUMBER;
        cell.value = static_cast<float>(value);
        return;
    }
    cell.kind = CELL_TEXT;
    // Clearing the whole text first removes the rest of a longer previous one, as only the bytes
    // of the entry are copied.
    std::memset(cell.text, 0, sizeof cell.text);
    std::memcpy(cell.text, entry, strnlen(entry, CELL_TEXT_MAX));
}

// The key that started the entry is its first keystroke.  Returns whether
// the view needs a redraw (false when the entry came back empty).
bool enter_cell(int first_key) {
    push_key(first_key);
    char entry[ENTRY_WIDTH + 1];
    read_text_field(entry, CONTENT_ROW, 1, ENTRY_WIDTH);
    set_text_attr(CELL_ATTR);
    if (entry[0] == '\0') return false;
    // Decides the kind of cell: "12" is a number and "12a" a text, while "1-2" has only number
    // characters and is then refused below.
    bool number = is_number_entry(entry);
    // Number characters that make no number ("-", ".", "1.2.3") are refused:
    // the cell keeps what it held.
    if (number && !is_well_formed_number(entry)) {
        beep();
        return false;
    }
    // Comes after the kind is decided, so that '12 typed with an apostrophe is stored as the text
    // 12 and not as a number.
    remove_apostrophes(entry);
    // An occupied cell is overwritten in place, and its kind may change; only an empty one is
    // allocated. If that gives null, nothing is stored and the worksheet is not marked as
    // modified.
    Cell* cell = cell_slot(edit_row, edit_col);
    if (cell == nullptr) cell = alloc_cell(edit_row, edit_col);
    if (cell != nullptr) {
        worksheet_modified = 1;
        store_entry(*cell, entry, number);
    }
    classify_column(edit_col);
    return true;
}

// The column's own name counts too, so typing it again changes nothing.
bool name_in_use(const char* name) {
    for (int column = 0; column < MAX_COLS; ++column) {
        if (compare_text(name, column_names[column]) == 0) return true;
    }
    return false;
}

void rename_column() {
    char name[RENAME_WIDTH + 1];
    // One cell to the right of the column's start, past the apostrophe in the header.
    read_text_field(name, HEADER_ROW, view_column_start(edit_col - view_left_col) + 1, RENAME_WIDTH);
    if (name[0] != '\0' && !name_in_use(name)) {
        std::snprintf(column_names[edit_col], COLUMN_NAME_MAX + 1, "%s", name);
        worksheet_modified = 1;
    }
    // Needed for a refused name as well, because the typed field lies over the header. The caller
    // can therefore report that no redraw is due.
    draw_worksheet_view();
}

// Rounds down to a multiple of ten: row 37 gives a view that starts at row 30.
int16_t aligned_top(int row) { return static_cast<int16_t>(row - row % VIEW_ROWS); }

// Acts on an extended key; returns whether the view needs a redraw.
bool move_cursor(int scan_code) {
    switch (scan_code) {
    case KEY_HOME >> 8:
        edit_row = view_top_row = 0;
        return true;
    case KEY_UP >> 8:
        // Up from the first row goes to the column header, to rename it.
        if (edit_row == 0) {
            rename_column();
            return false;
        }
        --edit_row;
        // The view follows by one row, and only when the cursor has left it at the top.
        if (edit_row >= view_top_row) return false;
        --view_top_row;
        return true;
    case KEY_PGUP >> 8:
        // Within the first ten rows the cursor stays and only the view is aligned.
        if (edit_row >= VIEW_ROWS) edit_row -= VIEW_ROWS;
        view_top_row = aligned_top(edit_row);
        return true;
    case KEY_LEFT >> 8:
        if (edit_col > 0) --edit_col;
        if (edit_col >= view_left_col) return false;
        --view_left_col;
        return true;
    case KEY_RIGHT >> 8:
        if (edit_col < MAX_COLS - 1) ++edit_col;
        // With view_left_col 0, moving to column 5 gives 5, not below VIEW_COLS, so the view
        // shifts to start at column 1.
        if (edit_col - view_left_col < VIEW_COLS) return false;
        ++view_left_col;
        return true;
    case KEY_END >> 8:
        // max_row_used has to be brought up to date first, since cells may have been entered or
        // deleted since it was last found.
        update_extent();
        edit_row = max_row_used;
        view_top_row = aligned_top(edit_row);
        return true;
    case KEY_DOWN >> 8:
        if (edit_row < MAX_ROWS - 1) ++edit_row;
        if (edit_row - view_top_row < VIEW_ROWS) return false;
        ++view_top_row;
        return true;
    case KEY_PGDN >> 8:
        // The limit keeps the jump inside the grid: from MAX_ROWS - 11, the last row allowed, it
        // lands on MAX_ROWS - 1. Further down the row stays.
        if (edit_row <= MAX_ROWS - VIEW_ROWS - 1) edit_row += VIEW_ROWS;
        view_top_row = aligned_top(edit_row);
        return true;
    case KEY_DEL >> 8:
        free_cell(edit_row, edit_col);
        worksheet_modified = 1;
        return true;
    default:
        return false;
    }
}

void close_editor() {
    // Must come before the loop, which runs up to the max_col_used found here.
    update_extent();
    for (int16_t column = 0; column <= max_col_used; ++column) classify_column(column);
    close_window();
}

}  // namespace

bool is_number_entry(const char* entry) {
    // True when the leading run of number characters reaches the end. An empty entry passes as
    // well, so callers test for that first.
    return entry[std::strspn(entry, "0123456789-.")] == '\0';
}

bool is_well_formed_number(const char* entry) {
    // Accepts one leading minus, at most one point and at least one digit: "-.5" and "5." pass,
    // "-" and "1-2" do not.
    const char* p = entry;
    if (*p == '-') ++p;
    bool digit = false, point = false;
    for (; *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') digit = true;
        else if (*p == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

void remove_apostrophes(char* entry) {
    // Works in place: the write position never gets ahead of the read position.
    char* kept = entry;
    for (const char* c = entry; *c != '\0'; ++c) {
        if (*c != '\'') *kept++ = *c;
    }
    *kept = '\0';
}

void draw_worksheet_view() {
    draw_free_memory();
    draw_row_labels();
    draw_column_headers();
    draw_cells();
}

void edit_worksheet() {
    if (open_window(5, 1, 23, 77, BOX_SINGLE, LINE_ATTR, WINDOW_ATTR) == 0) return;
    draw_frame();
    bool redraw = true;
    for (;;) {
        if (redraw) draw_worksheet_view();
        show_cursor_content();
        move_to_cursor_cell();
        recolor_at_cursor(CURSOR_ATTR, CELL_WIDTH);
        int key = read_key();
        // The low byte is 0 for extended keys, whose scan code is in the high byte; 27 is Esc.
        int c = key & 0xFF;
        if (c == 27) {
            close_editor();
            return;
        }
        if (c != 0) {
            // The cursor has not moved, so after a refused or empty entry the highlight is still
            // on the right cell.
            redraw = enter_cell(key);
            continue;
        }
        // The highlight is taken off before the move, because a move within the view causes no
        // redraw that would erase it.
        move_to_cursor_cell();
        recolor_at_cursor(CELL_ATTR, CELL_WIDTH);
        redraw = move_cursor((key >> 8) & 0xFF);
        current_column = edit_col;
    }
}
