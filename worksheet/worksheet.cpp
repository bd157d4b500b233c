// The worksheet model: cells and their slots, column names, extent and the
// default file name.
#include "worksheet/worksheet.h"

#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/text.h"
#include "worksheet/samples.h"

Cell** cell_grid = nullptr;
char* column_names[MAX_COLS + 1];
char column_name_buffers[MAX_COLS][COLUMN_NAME_MAX + 1];

int16_t max_col_used = 0;
int16_t max_row_used = 0;
int16_t worksheet_modified = 0;
char current_file_path[PATH_MAX_BYTES + 1];

int16_t current_column = 0;
int16_t edit_row = 0;
int16_t edit_col = 0;
int16_t view_top_row = 0;
int16_t view_left_col = 0;

namespace {
WorksheetNotices notices;
}  // namespace

void set_worksheet_notices(const WorksheetNotices& new_notices) { notices = new_notices; }

void notify_busy(bool running) {
    if (notices.busy != nullptr) notices.busy(running);
}

bool allocate_cell_grid() {
    cell_grid = static_cast<Cell**>(alloc_zeroed(MAX_CELLS, sizeof(Cell*)));
    return cell_grid != nullptr;
}

void release_cell_grid() {
    free_far_memory(cell_grid);
    cell_grid = nullptr;
}

void bind_name_tables() {
    for (int c = 0; c < MAX_COLS; ++c) column_names[c] = column_name_buffers[c];
    column_names[MAX_COLS] = nullptr;
    for (int s = 0; s < SAMPLE_COUNT; ++s) sample_names[s] = sample_name_buffers[s];
    sample_names[SAMPLE_COUNT] = nullptr;
}

Cell* alloc_cell(int16_t row, int16_t column) {
    Cell* cell = static_cast<Cell*>(alloc_far_memory(sizeof(Cell)));
    if (cell != nullptr) cell_slot(row, column) = cell;
    return cell;
}

void free_cell(int16_t row, int16_t column) {
    Cell*& slot = cell_slot(row, column);
    if (slot == nullptr) return;
    free_far_memory(slot);
    slot = nullptr;
}

int16_t row_is_empty(int16_t row) {
    for (int c = 0; c <= max_col_used; ++c)
        if (cell_slot(row, c) != nullptr) return 0;
    return 1;
}

int16_t classify_column(int16_t column) {
    int numbers = 0;
    int texts = 0;
    for (int r = 0; r < MAX_ROWS; ++r) {
        const Cell* cell = cell_slot(r, column);
        if (cell == nullptr) continue;
        if (cell->kind == CELL_NUMBER)
            ++numbers;
        else
            ++texts;
    }
    if (numbers > 0 && texts > 0 && notices.mixed_column != nullptr) notices.mixed_column(column);
    if (texts == 0) return static_cast<int16_t>(numbers);
    for (char* p = column_names[column]; *p != '\0'; ++p) *p = to_upper(*p);
    return static_cast<int16_t>(-texts);
}

void update_extent() {
    max_col_used = 0;
    max_row_used = 0;
    for (int r = 0; r < MAX_ROWS; ++r)
        for (int c = 0; c < MAX_COLS; ++c)
            if (cell_slot(r, c) != nullptr) {
                if (c > max_col_used) max_col_used = static_cast<int16_t>(c);
                if (r > max_row_used) max_row_used = static_cast<int16_t>(r);
            }
}

void write_default_column_name(char* buffer, int column) {
    std::snprintf(buffer, COLUMN_NAME_MAX + 1, "%hu\xFA" "col", static_cast<unsigned short>(column + 1));
}

void remove_column(int column) {
    char* freed_name = column_names[column];
    write_default_column_name(freed_name, max_col_used);
    for (int c = column; c < max_col_used; ++c) column_names[c] = column_names[c + 1];
    column_names[max_col_used] = freed_name;
    for (int r = 0; r <= max_row_used; ++r) {
        for (int c = column; c < max_col_used; ++c) cell_slot(r, c) = cell_slot(r, c + 1);
        cell_slot(r, max_col_used) = nullptr;
    }
}

static void move_row(int from, int to) {
    for (int c = 0; c <= max_col_used; ++c) {
        cell_slot(to, c) = cell_slot(from, c);
        cell_slot(from, c) = nullptr;
    }
}

void pack_rows() {
    for (int r = 0; r < max_row_used; ++r) {
        if (!row_is_empty(static_cast<int16_t>(r))) continue;
        for (int below = r + 1; below <= max_row_used; ++below) {
            if (!row_is_empty(static_cast<int16_t>(below))) {
                move_row(below, r);
                break;
            }
        }
    }
}

void compact_worksheet() {
    // The extent kept from earlier may be stale (a load does not update it).
    update_extent();
    for (int c = 0; c <= max_col_used; ++c) {
        if (classify_column(static_cast<int16_t>(c)) == 0) {
            remove_column(c);
            break;
        }
    }
    update_extent();
    pack_rows();
}

void clear_worksheet() {
    for (int r = MAX_ROWS - 1; r >= 0; --r)
        for (int c = MAX_COLS - 1; c >= 0; --c)
            free_cell(static_cast<int16_t>(r), static_cast<int16_t>(c));
    for (int c = 0; c < MAX_COLS; ++c) write_default_column_name(column_names[c], c);
    for (int s = 0; s < SAMPLE_COUNT; ++s) {
        std::snprintf(sample_names[s], sizeof sample_name_buffers[s], "%hu\xFA" "sample",
                      static_cast<unsigned short>(s + 1));
        reset_sample_conditions(static_cast<int16_t>(s));
    }
    current_sample = 0;
    current_column = 0;
    view_left_col = 0;
    view_top_row = 0;
    edit_col = 0;
    edit_row = 0;
    for (int s = 0; s < SAMPLE_COUNT; ++s) clear_sample_members(static_cast<int16_t>(s));
}

static const char DEFAULT_FILE_NAME[] = "NONAME.DBF";

// directory + "/NONAME.DBF" into current_file_path; false when it does not fit.
static bool set_file_in_directory(const char* directory) {
    const char* separator = directory[0] != '\0' && directory[std::strlen(directory) - 1] == '/' ? "" : "/";
    int length = std::snprintf(current_file_path, sizeof current_file_path, "%s%s%s", directory,
                               separator, DEFAULT_FILE_NAME);
    return length > 0 && length < static_cast<int>(sizeof current_file_path);
}

void set_default_file_name() {
    char directory[PATH_MAX_BYTES + 1];
    if (get_working_directory(directory, sizeof directory) != nullptr && directory[0] == '/' &&
        set_file_in_directory(directory))
        return;
    // The working directory cannot be read (removed, or too long a path): the
    // name must still change, or a later save would overwrite the file last
    // loaded.  The start-up directory was readable; the root is the last resort.
    if (start_directory[0] == '/' && set_file_in_directory(start_directory)) return;
    set_file_in_directory("/");
}
