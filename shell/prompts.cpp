// The dialogs every command shares.
#include "shell/prompts.h"

#include "platform/backend.h"
#include "platform/kit.h"
#include "platform/text.h"
#include "shell/look.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

// Handle of the open "Wait!" box, 0 when none.
int wait_box_handle = 0;

// A caller that gets true must close the box itself with close_window. The box has no border, so
// the callers' texts begin with a newline to land on the middle one of its three rows.
bool open_message_box(int top, int left, int bottom, int right) {
    return open_window(top, left, bottom, right, BOX_NONE, MESSAGE_BOX_BORDER,
                       MESSAGE_BOX_TEXT) != 0;
}

// The three lower-case letters of code page 865 that have capitals.
unsigned char upper_nordic(unsigned char c) {
    switch (c) {
    case 0x86: return 0x8F;
    case 0x91: return 0x92;
    case 0x9B: return 0x9D;
    default: return c;
    }
}

// Typed keys become capitals, blanks and quotes become '_', a comma becomes a decimal point, and
// '-' survives only as the first character: -1,5 is stored as -1.5, while a-b becomes A_B. Codes
// 0, 8, 13 and 27 pass through unchanged, so read_text_field can test for them after the mapping.
unsigned char map_field_char(unsigned char c, int accepted) {
    c = upper_nordic(static_cast<unsigned char>(to_upper(static_cast<char>(c))));
    if (c == ' ' || c == '"') return '_';
    if (c == ',') return '.';
    if (c == '-' && accepted > 0) return '_';
    return c;
}

}  // namespace

// The answer No and a window that cannot be opened both give 0, so nothing that waits for a Yes
// goes ahead unasked.
int16_t confirm_yes_no(const char* message) {
    if (open_window(17, 20, 22, 59, BOX_SINGLE, 0x84, 0x11) == 0) return 0;
    center_text(1, 0x70, message);
    center_text(3, 0x1A, "[Yes,No]?");
    int answer = get_yes_no(0);
    close_window();
    return answer == 'Y' ? 1 : 0;
}

// A box that cannot be opened keeps the worksheet: losing unsaved work
// silently is worse than asking again.
int16_t confirm_discard_changes() {
    if (!open_message_box(11, 25, 13, 53)) return 0;
    write_text("\n Make sure, file is saved !");
    beep();
    int key = read_key();
    close_window();
    // Only Enter gives up the data. An extended key has 0 in its low byte and so counts as a
    // refusal.
    return (key & 0xFF) == '\r' ? 1 : 0;
}

// Collects keys until Enter, Esc or an extended key; accepted is both the number of characters
// held and the cursor's offset from column. The buffer is terminated only at the end, and the text
// colour found on entry is put back.
void read_text_field(char* buffer, int16_t row, int16_t column, int16_t width) {
    int window_attr = active_window_attr();
    set_text_attr(FIELD_ATTR);
    move_window_cursor(row, column);
    // One cell more than width is blanked, because the cursor stands there once the field is full.
    fill_window_area(row, column, row, column + width, ' ', FIELD_ATTR);
    show_cursor();
    int accepted = 0;
    for (;;) {
        unsigned char c = map_field_char(static_cast<unsigned char>(read_key() & 0xFF), accepted);
        // An arrow or other extended key has character 0 and ends the entry as Enter does, keeping
        // what was typed.
        if (c == 0 || c == '\r') break;
        if (c == 27) {
            // Esc yields an empty string, not the earlier contents of buffer.
            accepted = 0;
            break;
        }
        if (c == 8) {
            if (accepted > 0) {
                --accepted;
                write_char_at(row, column + accepted, FIELD_ATTR, ' ');
                move_window_cursor(row, column + accepted);
            }
            continue;
        }
        if (accepted < width) {
            buffer[accepted] = static_cast<char>(c);
            // Echoed as its glyph, so a control byte shows like any other.
            write_char_at(row, column + accepted, FIELD_ATTR, static_cast<char>(c));
            ++accepted;
            move_window_cursor(row, column + accepted);
        }
    }
    buffer[accepted] = '\0';
    set_text_attr(window_attr);
    hide_cursor();
}

void pause_for_key() {
    write_char_at(PAUSE_MARK_ROW, PAUSE_MARK_COLUMN, PAUSE_MARK_ATTR, '>');
    wait_key();
}

void show_wait_box(int16_t on) {
    if (on) {
        // The handle is kept so that the closing call can tell whether this box is still the
        // active window; after a failed opening it is 0 and that call closes nothing.
        wait_box_handle = open_message_box(22, 72, 24, 78) ? active_window() : 0;
        if (wait_box_handle == 0) return;
        write_text("\n Wait! ");
        // The work that follows reads no key, so nothing else would send
        // the screen before it ends.
        refresh_screen();
        return;
    }
    // Only the box opened above is closed, never a window of the caller.
    if (wait_box_handle != 0 && active_window() == wait_box_handle) close_window();
    wait_box_handle = 0;
}

void report_sample_not_defined() {
    if (!open_message_box(12, 30, 14, 50)) return;
    write_text("\n Sample not defined! ");
    read_key();
    close_window();
}

void warn_mixed_column(int16_t column) {
    if (!open_message_box(8, 10, 10, 71)) return;
    write_formatted("\n Warning: Character and numerical entry mixed in '%s'", column_names[column]);
    read_key();
    close_window();
}

void install_worksheet_notices() {
    WorksheetNotices notices;
    notices.mixed_column = warn_mixed_column;
    notices.busy = [](bool running) { show_wait_box(running ? 1 : 0); };
    set_worksheet_notices(notices);
}

// Returns the choice without storing it; unlike pick_column, it leaves current_sample to the
// caller.
int16_t pick_sample(int16_t row, int16_t column) {
    return static_cast<int16_t>(pick_string(row, column, row + 13, -1, BOX_SINGLE, PICK_BORDER,
                                            PICK_INTERIOR, PICK_BAR, sample_names,
                                            current_sample, nullptr));
}

int16_t pick_column(int16_t row, int16_t column) {
    int chosen = pick_string(row, column, row + 14, -1, BOX_SINGLE, PICK_BORDER, PICK_INTERIOR,
                             PICK_BAR, column_names, current_column, nullptr);
    // After -1 the earlier column stays current, since a negative value would be no valid index.
    if (chosen >= 0) current_column = static_cast<int16_t>(chosen);
    return static_cast<int16_t>(chosen);
}

void parse_number(const char* text, double* result) {
    *result = text_to_double(text);
}

// The sort passes addresses of array elements, and the elements are themselves string pointers,
// hence the extra dereference.
int compare_labels(const void* a, const void* b) {
    return compare_text(*static_cast<const char* const*>(a), *static_cast<const char* const*>(b));
}
