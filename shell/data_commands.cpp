// The Data commands: delete, insert and swap columns, delete or keep the rows
// of the current sample, sort the rows on a column, erase missing values.
#include "shell/data_commands.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/kit.h"
#include "platform/text.h"
#include "shell/editor.h"
#include "shell/handlers.h"
#include "shell/look.h"
#include "shell/prompts.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int16_t LIST_ROW = 5;
constexpr int16_t LIST_COLUMN = 30;
constexpr int16_t SECOND_LIST_COLUMN = 40;
constexpr int ENTRY_WIDTH = 6;

// Which row stood where before a command moved rows: a row is known by the
// cells it owns, since cells move between slots and are never copied.
struct RowOwners {
    std::unordered_map<const Cell*, int> row_of;
    std::vector<bool> filled;
};

RowOwners record_row_owners() {
    RowOwners owners;
    owners.filled.assign(MAX_ROWS, false);
    for (int r = 0; r < MAX_ROWS; ++r)
        for (int c = 0; c < MAX_COLS; ++c)
            if (const Cell* cell = cell_slot(r, c)) {
                owners.row_of[cell] = r;
                owners.filled[r] = true;
            }
    return owners;
}

// The former position of the row now at position row, -1 for an empty row.
int former_position(const RowOwners& owners, int row) {
    for (int c = 0; c < MAX_COLS; ++c)
        if (const Cell* cell = cell_slot(row, c)) {
            auto found = owners.row_of.find(cell);
            return found != owners.row_of.end() ? found->second : -1;
        }
    return -1;
}

// Member flags name row positions: a sample whose flags would now mark other
// rows than those it selected counts as not defined.
void drop_samples_on_moved_rows(const RowOwners& owners) {
    for (int s = 0; s < SAMPLE_COUNT; ++s)
        for (int r = 0; r < MAX_ROWS; ++r) {
            if (sample_members[s][r] == 0) continue;
            int expected = owners.filled[r] ? r : -1;
            if (former_position(owners, r) != expected) {
                clear_sample_members(static_cast<int16_t>(s));
                break;
            }
        }
}

// Removes exactly column c (emptied by the caller) on the extent of the last
// update_extent, classifying the columns up to it as a compaction's search
// does; a column beyond the used ones keeps its name and nothing moves.
void remove_chosen_column(int16_t c) {
    int last_classified = c <= max_col_used ? c : max_col_used;
    for (int16_t col = 0; col <= last_classified; ++col) classify_column(col);
    if (c <= max_col_used) remove_column(c);
}

void free_row(int row) {
    for (int16_t c = 0; c < MAX_COLS; ++c) free_cell(static_cast<int16_t>(row), c);
}

// Delete Sample frees the member rows, Keep Sample every other row.
void discard_sample_rows(bool keep_members) {
    int16_t s = current_sample;
    if (keep_members && sample_size[s] == 0) {
        // Keeping the rows of an empty selection would erase the whole worksheet.
        report_sample_not_defined();
        return;
    }
    char message[40];
    std::strcpy(message, keep_members ? "Discard all apart from: " : "Discard: ");
    std::strcat(message, sample_names[s]);
    if (!confirm_yes_no(message)) return;
    RowOwners owners = record_row_owners();
    for (int r = 0; r < MAX_ROWS; ++r)
        if ((sample_members[s][r] != 0) != keep_members) free_row(r);
    clear_sample_members(s);
    reset_sample_conditions(s);
    compact_worksheet();
    drop_samples_on_moved_rows(owners);
    worksheet_modified = 1;
}

// The cell of a row in current_column when it is of the given kind.
const Cell* key_cell(const void* row, char kind) {
    const Cell* cell = cell_slot(*static_cast<const int16_t*>(row), current_column);
    return cell != nullptr && cell->kind == kind ? cell : nullptr;
}

// Rows without a key come after every key, equal among themselves.
int compare_keyless(const Cell* a, const Cell* b) {
    if (a == nullptr) return b == nullptr ? 0 : 1;
    return -1;
}

// Reorders the keyed rows among their own positions: the k-th of them from
// the top receives the row that comes k-th in key order.
void move_rows_into_order(const int16_t* positions, const int16_t* order, Cell** cells, int n) {
    for (int j = 0; j <= max_col_used; ++j) {
        for (int k = 0; k < n; ++k) cells[k] = cell_slot(order[k], j);
        for (int k = 0; k < n; ++k) cell_slot(positions[k], j) = cells[k];
    }
    note_slots_moved();
}

void sort_rows(char kind, int16_t* positions, int16_t* order) {
    show_wait_box(1);
    int n = 0;
    for (int16_t r = 0; r <= max_row_used; ++r) {
        const Cell* cell = cell_slot(r, current_column);
        if (cell == nullptr || cell->kind != kind) continue;
        positions[n] = r;
        order[n] = r;
        ++n;
    }
    std::qsort(order, static_cast<std::size_t>(n), sizeof(int16_t),
               kind == CELL_TEXT ? compare_rows_by_text : compare_rows_by_value);
    Cell** cells = static_cast<Cell**>(alloc_far_memory(sizeof(Cell*) * (n > 0 ? n : 1)));
    if (cells == nullptr) {
        show_wait_box(0);
        return;
    }
    RowOwners owners = record_row_owners();
    move_rows_into_order(positions, order, cells, n);
    show_wait_box(0);
    free_far_memory(cells);
    clear_sample_members(current_sample);
    drop_samples_on_moved_rows(owners);
    worksheet_modified = 1;
}

bool cell_holds_entry(const Cell& cell, bool numeric, double value, const char* entry) {
    if (numeric) return cell.kind == CELL_NUMBER && static_cast<double>(cell.value) == value;
    return cell.kind == CELL_TEXT && compare_text(cell.text, entry) == 0;
}

bool erase_cells_holding(bool numeric, const char* entry) {
    double value = 0;
    if (numeric) parse_number(entry, &value);
    bool erased = false;
    for (int16_t r = 0; r <= max_row_used; ++r)
        for (int16_t c = 0; c < MAX_COLS; ++c) {
            const Cell* cell = cell_slot(r, c);
            if (cell != nullptr && cell_holds_entry(*cell, numeric, value, entry)) {
                free_cell(r, c);
                erased = true;
            }
        }
    return erased;
}

void ask_and_erase() {
    char entry[ENTRY_WIDTH + 1];
    read_text_field(entry, 5, 42, ENTRY_WIDTH);
    bool numeric = is_number_entry(entry);
    // Number characters that make no number ("-", ".", "1.2.3") erase nothing.
    if (entry[0] == '\0' || (numeric && !is_well_formed_number(entry))) return;
    remove_apostrophes(entry);
    char message[40];
    std::strcpy(message, numeric ? "Erase cells with value -> " : "Erase cells with text -> '");
    std::strcat(message, entry);
    if (!confirm_yes_no(message)) return;
    if (erase_cells_holding(numeric, entry)) worksheet_modified = 1;
}

}  // namespace

int compare_rows_by_text(const void* a, const void* b) {
    const Cell* first = key_cell(a, CELL_TEXT);
    const Cell* second = key_cell(b, CELL_TEXT);
    if (first == nullptr || second == nullptr) return compare_keyless(first, second);
    int order = compare_text(first->text, second->text);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int compare_rows_by_value(const void* a, const void* b) {
    const Cell* first = key_cell(a, CELL_NUMBER);
    const Cell* second = key_cell(b, CELL_NUMBER);
    if (first == nullptr || second == nullptr) return compare_keyless(first, second);
    double x = first->value;
    double y = second->value;
    if (std::isnan(x) || std::isnan(y)) {
        if (std::isnan(x) && std::isnan(y)) return 0;
        return std::isnan(x) ? 1 : -1;
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

void delete_column() {
    int16_t c = pick_column(LIST_ROW, LIST_COLUMN);
    if (c < 0) return;
    char message[16 + COLUMN_NAME_MAX];
    std::strcpy(message, "Delete column:");
    std::strcat(message, column_names[c]);
    if (!confirm_yes_no(message)) return;
    update_extent();
    RowOwners owners = record_row_owners();
    for (int16_t r = 0; r < MAX_ROWS; ++r) free_cell(r, c);
    remove_chosen_column(c);
    update_extent();
    pack_rows();
    drop_samples_on_moved_rows(owners);
    worksheet_modified = 1;
}

void insert_column() {
    update_extent();
    if (max_col_used == MAX_COLS - 1) return;
    int16_t k = pick_column(LIST_ROW, LIST_COLUMN);
    if (k < 0) return;
    char* buffer = column_names[k <= max_col_used + 1 ? max_col_used + 1 : k];
    write_default_column_name(buffer, k);
    for (int a = max_col_used; a >= k; --a) {
        column_names[a + 1] = column_names[a];
        for (int r = 0; r <= max_row_used; ++r) {
            cell_slot(r, a + 1) = cell_slot(r, a);
            cell_slot(r, a) = nullptr;
        }
    }
    column_names[k] = buffer;
    note_slots_moved();
    worksheet_modified = 1;
}

void swap_columns() {
    int16_t a = pick_column(LIST_ROW, LIST_COLUMN);
    if (a < 0) return;
    int16_t b = pick_column(LIST_ROW, SECOND_LIST_COLUMN);
    if (b < 0) return;
    std::swap(column_names[a], column_names[b]);
    for (int r = 0; r < MAX_ROWS; ++r) std::swap(cell_slot(r, a), cell_slot(r, b));
    note_slots_moved();
    worksheet_modified = 1;
}

void delete_sample_rows() { discard_sample_rows(false); }

void keep_sample_rows() { discard_sample_rows(true); }

void sort_on_column() {
    update_extent();
    int16_t c = pick_column(LIST_ROW, LIST_COLUMN);
    if (c < 0) return;
    int16_t t = classify_column(c);
    if (t == 0) return;
    current_column = c;
    std::size_t entries = static_cast<std::size_t>(max_row_used) + 1;
    auto* positions = static_cast<int16_t*>(alloc_zeroed(entries, sizeof(int16_t)));
    auto* order = static_cast<int16_t*>(alloc_zeroed(entries, sizeof(int16_t)));
    if (positions != nullptr && order != nullptr)
        sort_rows(t < 0 ? CELL_TEXT : CELL_NUMBER, positions, order);
    if (order != nullptr) free_far_memory(order);
    if (positions != nullptr) free_far_memory(positions);
}

void erase_missing_cells() {
    update_extent();
    if (open_window(RESULT_TOP, RESULT_LEFT, RESULT_BOTTOM, RESULT_RIGHT, BOX_SINGLE, RESULT_BORDER_ATTR,
                    DIRECT_WINDOW_ATTR) == 0)
        return;
    set_window_title(" ERASE CELLS OF MISSING VALUES ", TITLE_CENTRED, DIRECT_TITLE_ATTR);
    move_window_cursor(5, 15);
    write_text("Content of cells to erase:");
    ask_and_erase();
    close_window();
}
