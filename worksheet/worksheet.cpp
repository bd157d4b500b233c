// The worksheet model: cells and their slots, column names, extent and the
// default file name.
#include "worksheet/worksheet.h"

#include <cassert>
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

namespace {

// Every cell record comes from one block of MAX_CELLS records: cells are
// made only for empty slots, so the block never runs short.  A record freed alone
// goes on a list of free records (linked by index through its first bytes);
// a clear takes the whole block back at once.
Cell* cell_block = nullptr;
int records_taken = 0;
constexpr int NO_RECORD = -1;
int first_free_record = NO_RECORD;

Cell* take_cell_record() {
    if (first_free_record != NO_RECORD) {
        Cell* record = &cell_block[first_free_record];
        std::memcpy(&first_free_record, record, sizeof first_free_record);
        return record;
    }
    if (records_taken == MAX_CELLS) return nullptr;
    return &cell_block[records_taken++];
}

void give_back_cell_record(Cell* record) {
    std::memcpy(record, &first_free_record, sizeof first_free_record);
    first_free_record = static_cast<int>(record - cell_block);
}

// An upper bound of the rows and columns that hold cells, so that
// update_extent need not scan the whole grid; exact while no cell on its
// edge has been freed or moved since.  Empty and (0, 0) alone are both 0, 0.
struct ExtentBound {
    int row = 0;
    int column = 0;
    bool exact = true;
};
ExtentBound extent_bound;

void widen_extent_bound(int row, int column) {
    if (row > extent_bound.row) extent_bound.row = row;
    if (column > extent_bound.column) extent_bound.column = column;
}

void take_back_every_record() {
    records_taken = 0;
    first_free_record = NO_RECORD;
    extent_bound = ExtentBound{};
}

// Only rows up to the bound can hold cells, and none at all while no record
// was taken (the untouched grid then stays out of memory).
void empty_every_slot() {
    if (records_taken > 0)
        std::memset(cell_grid, 0, sizeof(Cell*) * MAX_COLS * static_cast<std::size_t>(extent_bound.row + 1));
    take_back_every_record();
}

}  // namespace

bool allocate_cell_grid() {
    cell_grid = static_cast<Cell**>(alloc_zeroed(MAX_CELLS, sizeof(Cell*)));
    cell_block = static_cast<Cell*>(alloc_far_memory(sizeof(Cell) * MAX_CELLS));
    if (cell_grid == nullptr || cell_block == nullptr) {
        release_cell_grid();
        return false;
    }
    take_back_every_record();
    return true;
}

void release_cell_grid() {
    free_far_memory(cell_grid);
    free_far_memory(cell_block);
    cell_grid = nullptr;
    cell_block = nullptr;
}

void bind_name_tables() {
    for (int c = 0; c < MAX_COLS; ++c) column_names[c] = column_name_buffers[c];
    column_names[MAX_COLS] = nullptr;
    for (int s = 0; s < SAMPLE_COUNT; ++s) sample_names[s] = sample_name_buffers[s];
    sample_names[SAMPLE_COUNT] = nullptr;
}

Cell* alloc_cell(int16_t row, int16_t column) {
    Cell* cell = take_cell_record();
    if (cell == nullptr) return nullptr;
    cell_slot(row, column) = cell;
    widen_extent_bound(row, column);
    return cell;
}

FreshCells fresh_cells() {
    if (first_free_record != NO_RECORD) return {nullptr, nullptr};
    return {cell_block + records_taken, cell_block + MAX_CELLS};
}

void take_fresh_cells(int count, int last_row, int last_column) {
    records_taken += count;
    widen_extent_bound(last_row, last_column);
}

void free_cell(int16_t row, int16_t column) {
    Cell*& slot = cell_slot(row, column);
    if (slot == nullptr) return;
    give_back_cell_record(slot);
    slot = nullptr;
    if (row == extent_bound.row || column == extent_bound.column) extent_bound.exact = false;
}

void note_slots_moved() { extent_bound = ExtentBound{MAX_ROWS - 1, MAX_COLS - 1, false}; }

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

namespace {

bool row_empty_up_to(int row, int last_column) {
    for (int c = 0; c <= last_column; ++c)
        if (cell_slot(row, c) != nullptr) return false;
    return true;
}

bool column_empty_up_to(int column, int last_row) {
    for (int r = 0; r <= last_row; ++r)
        if (cell_slot(r, column) != nullptr) return false;
    return true;
}

// The extent found by looking at every slot, for the check of the bound.
[[maybe_unused]] bool bound_is_extent_of_whole_grid() {
    ExtentBound whole{};
    for (int r = 0; r < MAX_ROWS; ++r)
        for (int c = 0; c < MAX_COLS; ++c)
            if (cell_slot(r, c) != nullptr) {
                if (r > whole.row) whole.row = r;
                if (c > whole.column) whole.column = c;
            }
    return whole.row == extent_bound.row && whole.column == extent_bound.column;
}

// Narrows an inexact bound to the extent: the last row with a cell, then the
// last column with a cell in the rows up to it.
void narrow_extent_bound() {
    int row = extent_bound.row;
    while (row > 0 && row_empty_up_to(row, extent_bound.column)) --row;
    int column = extent_bound.column;
    while (column > 0 && column_empty_up_to(column, row)) --column;
    extent_bound = ExtentBound{row, column, true};
}

}  // namespace

void update_extent() {
    if (!extent_bound.exact) narrow_extent_bound();
    assert(bound_is_extent_of_whole_grid());
    max_col_used = static_cast<int16_t>(extent_bound.column);
    max_row_used = static_cast<int16_t>(extent_bound.row);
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
    extent_bound.exact = false;
}

static void move_row(int from, int to) {
    for (int c = 0; c <= max_col_used; ++c) {
        cell_slot(to, c) = cell_slot(from, c);
        cell_slot(from, c) = nullptr;
    }
}

// One pass: each row that holds cells goes to the next free place above it.
void pack_rows() {
    int target = 0;
    for (int r = 0; r <= max_row_used; ++r) {
        if (row_is_empty(static_cast<int16_t>(r))) continue;
        if (r != target) move_row(r, target);
        ++target;
    }
    if (target <= max_row_used) extent_bound.exact = false;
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
    empty_every_slot();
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
