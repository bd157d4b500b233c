// The worksheet: a grid of cell slots, column names, extent, the flag of
// unsaved changes and the file path.
#pragma once

#include <cstdint>

#include "platform/dos.h"

#ifndef MAX_COLS
#error "MAX_COLS and MAX_ROWS are fixed when an edition is built"
#endif

constexpr int MAX_CELLS = MAX_COLS * MAX_ROWS;
constexpr int CELL_TEXT_MAX = 6;
constexpr int COLUMN_NAME_MAX = 11;

constexpr char CELL_NUMBER = 'N';
constexpr char CELL_TEXT = 'T';

// One fixed record whatever its kind, so that a cell changed from a number
// into a text (or back) never outgrows its storage.
struct Cell {
    char kind;
    union {
        float value;
        char text[CELL_TEXT_MAX + 1];
    };
};

// MAX_ROWS rows of MAX_COLS slots, row-major; a slot is null or owns a Cell.
extern Cell** cell_grid;
inline Cell*& cell_slot(int row, int column) { return cell_grid[row * MAX_COLS + column]; }

// MAX_COLS references to 12-byte name buffers, then a null entry.
extern char* column_names[MAX_COLS + 1];
extern char column_name_buffers[MAX_COLS][COLUMN_NAME_MAX + 1];

extern int16_t max_col_used;
extern int16_t max_row_used;
extern int16_t worksheet_modified;
extern char current_file_path[PATH_MAX_BYTES + 1];

// Where the user stands in the worksheet: the column the commands work on,
// and the editor's cursor and view, kept from one use of the editor to the
// next.  clear_worksheet sets them all to 0.
extern int16_t current_column;
extern int16_t edit_row;
extern int16_t edit_col;
extern int16_t view_top_row;
extern int16_t view_left_col;

// What the worksheet and its files have to tell the user.  The model opens
// no window itself: the shell sets these at start-up and shows a box for
// each; while one is unset the model says nothing.
struct WorksheetNotices {
    // classify_column found numbers and texts in one column (told while the
    // column's name is still as the user typed it).
    void (*mixed_column)(int16_t column) = nullptr;
    // A long file operation starts (true) and ends (false).
    void (*busy)(bool running) = nullptr;
};
void set_worksheet_notices(const WorksheetNotices& notices);
// Tells the busy notice, where one is set (the file reader and writer).
void notify_busy(bool running);

// Allocates the grid as MAX_CELLS empty slots, and the one block its cells
// come from; false when memory is short.
bool allocate_cell_grid();
void release_cell_grid();
// Points the name tables at their buffers (start-up).
void bind_name_tables();

// A new, uninitialised cell put into the empty slot (row, column); null
// when the block of cells is used up.
Cell* alloc_cell(int16_t row, int16_t column);
// Cell records for a loader that fills many empty slots at once, handed out
// by moving a pointer instead of a call each: the records from next to end
// have held no cell since the block was last taken back.  None while
// records freed alone wait to be used again (those go first).  The loader
// puts the records it uses, in order from next, into empty slots, then
// tells take_fresh_cells how many, and the furthest row and column it
// filled (as alloc_cell would have noted them for the extent).
struct FreshCells {
    Cell* next;
    Cell* end;
};
FreshCells fresh_cells();
void take_fresh_cells(int count, int last_row, int last_column);
void free_cell(int16_t row, int16_t column);
// Code that moves cells by writing the slots itself calls this afterwards:
// update_extent then looks at the grid again.  (Cells made and freed
// through alloc_cell and free_cell, compaction and clearing keep track of
// the extent themselves.)
void note_slots_moved();
int16_t row_is_empty(int16_t row);
int16_t classify_column(int16_t column);
void compact_worksheet();
// The two steps of a compaction, on the extent of the last update_extent.
// remove_column: the columns after column move one place left with their
// names; its name buffer goes to the last used place under that place's
// default name (the caller has emptied the column).
void remove_column(int column);
// Moves every row that holds cells up into the empty rows before it, in order.
void pack_rows();
void update_extent();
void clear_worksheet();
// The working directory followed by "/NONAME.DBF"; when that directory cannot
// be read, the start-up directory (or else the root) instead.
void set_default_file_name();
// The default name of the column at index column: "1\xFA" "col", ...
void write_default_column_name(char* buffer, int column);
