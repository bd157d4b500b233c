// The sample definition window, opened by the highlight of " Sample ".
#include "shell/sample_window.h"

#include <cstdlib>
#include <cstring>

#include "platform/kit.h"
#include "platform/text.h"
#include "shell/handlers.h"
#include "shell/prompts.h"
#include "worksheet/samples.h"

namespace {

constexpr int WINDOW_ATTR = 0x1E;
constexpr int LINE_ATTR = 0x17;
constexpr int FIELD_HIGHLIGHT = 0x70;
constexpr int FIELD_WIDTH = 11;
// Inner width: the window spans screen columns 15 to 65, which is 51, less its two borders.
constexpr int WINDOW_WIDTH = 49;
constexpr int SAMPLE_ROW = 0;
constexpr int FIRST_CONDITION_ROW = 4;
constexpr int LAST_CONDITION_ROW = FIRST_CONDITION_ROW + SAMPLE_CONDITIONS - 1;
// The three fields of a row start at 1, 15 and 29 and are 11 wide, with a line two columns past
// each at 13, 27 and 41. The arrow keys step by the same 14, so these numbers, INCLUDE_FIELD and
// EXCLUDE_FIELD must change together.
constexpr int COLUMN_FIELD = 1;
constexpr int KIND_COLUMN = 45;
constexpr int VERTICAL_LINES[] = {13, 27, 41};
constexpr char VERTICAL_LINE_CHAR = '\xB3';
// Every pick list of the window opens here, to the left of the window.
constexpr int16_t LIST_ROW = 4;
constexpr int16_t LIST_COLUMN = 1;

// -1 from a pick list is Esc only when the kit opened the list; a list that
// could not be opened must leave the condition as it was.
bool pick_list_failed() {
    int code = kit_error_code();
    return code == 2 || code == 3;
}

void draw_fixed_parts() {
    // The headings come before the lines, because their runs of spaces cover columns 13, 27 and 41
    // and would wipe out the verticals on that row.
    write_text("\n\n Column        Include       Exclude       T/N");
    draw_window_hline(1, 0, WINDOW_WIDTH, BOX_SINGLE, LINE_ATTR);
    draw_window_hline(3, 0, WINDOW_WIDTH, BOX_SINGLE, LINE_ATTR);
    for (int column : VERTICAL_LINES) draw_window_vline(1, column, 12, BOX_SINGLE, LINE_ATTR);
}

// A whole row is blanked so that no part of a longer earlier value, which
// may run over a line, stays behind; the lines are put back.
void blank_condition_row(int row) {
    fill_window_area(row, 0, row, WINDOW_WIDTH - 1, ' ', WINDOW_ATTR);
    for (int column : VERTICAL_LINES) write_char_at(row, column, LINE_ATTR, VERTICAL_LINE_CHAR);
}

void show_side(const ConditionSide& side, int row, int column) {
    if (side.kind == 0) return;
    move_window_cursor(row, column);
    write_padded(side.label, FIELD_WIDTH);
    // A numeric side keeps its operator text in label and its number in value, so the number is
    // written two columns in, after the operator. An 'all' side has no number to show.
    if (side.kind == CELL_NUMBER && !is_all_label(side.label)) {
        move_window_cursor(row, column + 2);
        write_formatted("%g", side.value);
    }
}

void show_condition(const SampleCondition& condition, int row) {
    blank_condition_row(row);
    if (condition.column < 0) return;
    // Cell by cell: a name read from a file may hold control bytes, which
    // must show as glyphs and never move the cursor.
    move_window_cursor(row, COLUMN_FIELD);
    write_padded(column_names[condition.column], FIELD_WIDTH);
    write_char_at(row, KIND_COLUMN, WINDOW_ATTR, condition.kind != 0 ? condition.kind : ' ');
    show_side(condition.include, row, INCLUDE_FIELD);
    show_side(condition.exclude, row, EXCLUDE_FIELD);
}

// Any value other than INCLUDE_FIELD selects the exclude side; the window column of a field thus
// doubles as its identifier.
ConditionSide& side_of(SampleCondition& condition, int16_t side) {
    return side == INCLUDE_FIELD ? condition.include : condition.exclude;
}

// strncpy adds no terminator when the text fills the whole length, so the last byte is set by
// hand.
void set_label(ConditionSide& side, const char* label) {
    std::strncpy(side.label, label, CELL_TEXT_MAX);
    side.label[CELL_TEXT_MAX] = '\0';
}

void edit_column_field(SampleCondition& condition) {
    int16_t column = pick_column(LIST_ROW, LIST_COLUMN);
    if (column < 0 && pick_list_failed()) return;
    // Esc stores -1 here, which empties the condition. A chosen column also clears both sides,
    // even if it is the same column again, since their tests were made for the earlier choice.
    condition.column = column;
    condition.kind = 0;
    condition.include.kind = 0;
    condition.exclude.kind = 0;
}

// The column's contents decide the kind of test: a column with at least one text cell offers its
// labels, one without any goes on to the numeric operators. Esc clears this side alone, and a list
// that failed to open changes nothing. Without a column there is nothing to test, so the field
// does not react.
void edit_side_field(SampleCondition& condition, int16_t index, int16_t field) {
    if (condition.column < 0) return;
    char label[CELL_TEXT_MAX + 1];
    ConditionSide& side = side_of(condition, field);
    switch (pick_column_label(LIST_ROW, LIST_COLUMN, condition.column, label)) {
    case LABEL_ESC:
        side.kind = 0;
        break;
    case LABEL_NO_TEXT:
        edit_numeric_condition(LIST_ROW, LIST_COLUMN, index, field);
        break;
    case LABEL_CHOSEN:
        condition.kind = CELL_TEXT;
        side.kind = CELL_TEXT;
        set_label(side, label);
        break;
    case LABEL_FAILED:
        break;
    }
}

void edit_field(int row, int column) {
    if (row == SAMPLE_ROW) {
        int16_t sample = pick_sample(LIST_ROW, LIST_COLUMN);
        // Esc gives -1, which must not become an index into the sample tables.
        if (sample >= 0) current_sample = sample;
        return;
    }
    int16_t index = static_cast<int16_t>(row - FIRST_CONDITION_ROW);
    SampleCondition& condition = sample_conditions[current_sample][index];
    if (column == COLUMN_FIELD)
        edit_column_field(condition);
    else
        edit_side_field(condition, index, static_cast<int16_t>(column));
}

// The sample row has a single field, so its column is always COLUMN_FIELD; the default value is
// that field, and assigning FieldCursor{} returns to it.
struct FieldCursor {
    int row = SAMPLE_ROW;
    int column = COLUMN_FIELD;
};

// Acts on an extended key: moves the cursor, or resets the conditions on Del;
// false when the key closes the window.
bool act_on_extended_key(FieldCursor& cursor, int scan_code) {
    bool on_sample = cursor.row == SAMPLE_ROW;
    switch (scan_code) {
    // The key constants carry the scan code in their high byte, so they are shifted to match
    // scan_code.
    case KEY_UP >> 8:
        if (cursor.row == FIRST_CONDITION_ROW) cursor = FieldCursor{};
        else if (!on_sample) --cursor.row;
        break;
    case KEY_DOWN >> 8:
        if (on_sample) cursor = FieldCursor{FIRST_CONDITION_ROW, COLUMN_FIELD};
        else if (cursor.row < LAST_CONDITION_ROW) ++cursor.row;
        break;
    case KEY_LEFT >> 8:
        // The sample row has no neighbouring field, so Left and Right leave the window from there;
        // in the condition rows they move between fields and stop at the outer ones.
        if (on_sample) return false;
        if (cursor.column > COLUMN_FIELD) cursor.column -= 14;
        break;
    case KEY_RIGHT >> 8:
        if (on_sample) return false;
        if (cursor.column < EXCLUDE_FIELD) cursor.column += 14;
        break;
    case KEY_DEL >> 8:
        // Del resets all conditions of the current sample, whichever field the cursor is on.
        reset_sample_conditions(current_sample);
        show_sample_definition();
        break;
    default:
        break;
    }
    return true;
}

// Each turn highlights the current field and reads one key. Esc ends the loop, any other character
// key opens the field's pick list, and keys with character 0 go to act_on_extended_key, which may
// also end it.
void run_key_loop() {
    FieldCursor cursor;
    for (;;) {
        move_window_cursor(cursor.row, cursor.column);
        recolor_at_cursor(FIELD_HIGHLIGHT, FIELD_WIDTH);
        int key = read_key();
        int character = key & 0xFF;
        if (character == 0x1B) return;
        if (character != 0) {
            edit_field(cursor.row, cursor.column);
            // The redraw repaints the sample field and the condition rows in the window colour, so
            // this path needs no separate removal of the highlight.
            show_sample_definition();
            continue;
        }
        // The old field must lose its highlight before the cursor moves, or two fields would
        // appear selected.
        move_window_cursor(cursor.row, cursor.column);
        recolor_at_cursor(WINDOW_ATTR, FIELD_WIDTH);
        if (!act_on_extended_key(cursor, (key >> 8) & 0xFF)) return;
    }
}

}  // namespace

// Evaluates the sample before drawing, so that N reflects the conditions just edited. It draws
// into the active window, which must be the one define_sample opened.
void show_sample_definition() {
    evaluate_sample();
    set_text_attr(WINDOW_ATTR);
    fill_window_area(SAMPLE_ROW, COLUMN_FIELD, SAMPLE_ROW, COLUMN_FIELD + FIELD_WIDTH - 1, ' ',
                     WINDOW_ATTR);
    move_window_cursor(SAMPLE_ROW, COLUMN_FIELD);
    write_text(sample_names[current_sample]);
    move_window_cursor(SAMPLE_ROW, 40);
    write_formatted("N= %4d", sample_size[current_sample]);
    for (int i = 0; i < SAMPLE_CONDITIONS; ++i)
        show_condition(sample_conditions[current_sample][i], FIRST_CONDITION_ROW + i);
}

LabelPick pick_column_label(int16_t row, int16_t column, int16_t data_column, char* label) {
    // Room for the 'all' entry, a distinct text from each of MAX_ROWS rows, and the closing null
    // pointer. The entries point into the cells themselves; only the chosen text is copied out.
    static const char* labels[MAX_ROWS + 2];
    int count = 0;
    labels[count++] = ALL_LABEL;
    show_wait_box(1);
    for (int r = 0; r < MAX_ROWS; ++r) {
        const Cell* cell = cell_slot(r, data_column);
        if (cell == nullptr || cell->kind != CELL_TEXT) continue;
        bool known = false;
        // The search starts at 1 to pass over the 'all' entry. It compares each text cell with the
        // labels found so far, which can take long on a full column, hence the Wait! box.
        for (int k = 1; k < count && !known; ++k) known = compare_text(labels[k], cell->text) == 0;
        if (!known) labels[count++] = cell->text;
    }
    show_wait_box(0);
    if (count == 1) return LABEL_NO_TEXT;
    labels[count] = nullptr;
    show_wait_box(1);
    // The 'all' entry is sorted along with the rest, so it need not stay first: an empty cell text
    // comes before it.
    std::qsort(labels, count, sizeof labels[0], compare_labels);
    show_wait_box(0);
    int chosen = pick_string(row, column, row + 14, -1, BOX_SINGLE, 0x1B, 0x1A, 0x70, labels, 0,
                             nullptr);
    if (chosen < 0) return pick_list_failed() ? LABEL_FAILED : LABEL_ESC;
    std::strncpy(label, labels[chosen], CELL_TEXT_MAX);
    label[CELL_TEXT_MAX] = '\0';
    return LABEL_CHOSEN;
}

void edit_numeric_condition(int16_t row, int16_t column, int16_t condition, int16_t side) {
    int chosen = pick_string(row, column, row + 8, -1, BOX_SINGLE, 0x1B, 0x1A, 0x70,
                             condition_operator_texts, 0, nullptr);
    // This test precedes any write to the record, so a list that could not be opened leaves the
    // condition intact, while Esc goes on to clear the side.
    if (chosen < 0 && pick_list_failed()) return;
    SampleCondition& record = sample_conditions[current_sample][condition];
    ConditionSide& edited = side_of(record, side);
    record.kind = CELL_NUMBER;
    if (chosen < 0) {
        edited.kind = 0;
        return;
    }
    edited.kind = CELL_NUMBER;
    set_label(edited, condition_operator_texts[chosen]);
    // 'All' needs no number. op and value keep their earlier contents, so the label is what marks
    // such a side, as show_side tests it.
    if (chosen == OP_ALL) return;
    int window_row = condition + FIRST_CONDITION_ROW;
    move_window_cursor(window_row, side);
    write_text(edited.label);
    // The list position is stored as the operator, so condition_operator_texts must stay in the
    // order of the OP_ constants.
    edited.op = static_cast<int16_t>(chosen);
    // Seven characters and the terminator, matching the width passed below. On the include side
    // the entry starts at column 17, right of the operator, and its blanked area ends at 24,
    // within the field's 15 to 25.
    char answer[8];
    read_text_field(answer, static_cast<int16_t>(window_row), static_cast<int16_t>(side + 2), 7);
    set_text_attr(WINDOW_ATTR);
    parse_number(answer, &edited.value);
}

void define_sample() {
    if (open_window(3, 15, 17, 65, BOX_SINGLE, LINE_ATTR, WINDOW_ATTR) == 0) return;
    draw_fixed_parts();
    show_sample_definition();
    run_key_loop();
    close_window();
}
