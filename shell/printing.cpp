// Printing: the listing of a sample's member rows with up to six columns on
// LPT1, and the copy of the active window on Alt-P.
#include "shell/printing.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/host_names.h"
#include "platform/kit.h"
#include "shell/file_commands.h"
#include "shell/handlers.h"
#include "shell/look.h"
#include "shell/prompts.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int PRINTER_BUFFER_BYTES = 80;
constexpr int LISTING_COLUMNS_MAX = 6;
constexpr int ROWS_PER_HEADER = 10;
constexpr int ROWS_PER_PAGE = 50;
// A one-line box holds at most this much text, so that it stays on screen
// with a column to spare either side.
constexpr std::size_t BOX_TEXT_MAX = SCREEN_COLS - 2;

struct ListingColumns {
    int16_t index[LISTING_COLUMNS_MAX];
    int count = 0;
};

bool is_chosen(const ListingColumns& columns, int16_t column) {
    for (int k = 0; k < columns.count; ++k)
        if (columns.index[k] == column) return true;
    return false;
}

// A one-line box centred on screen rows 11 to 13 that closes on a key.
void show_one_line_box(const std::string& text) {
    const int width = static_cast<int>(text.size());
    const int left = (SCREEN_COLS - width) / 2;
    if (open_window(11, left, 13, left + width - 1, BOX_NONE, MESSAGE_BOX_BORDER,
                    MESSAGE_BOX_TEXT) == 0)
        return;
    write_text(("\n" + text).c_str());
    read_key();
    close_window();
}

// Hands the job to the spooler; where it went to a file instead, or
// nowhere, the user must know.  A long path keeps its end, the file's name.
void end_job_and_report() {
    const char* file_name = end_printer_job();
    if (file_name == nullptr) return;
    if (file_name[0] == '\0') {
        show_one_line_box(" Not printed, and no file could be written ! ");
        return;
    }
    const std::string prefix = " Printed to file: ";
    const std::size_t room = BOX_TEXT_MAX - prefix.size() - 1;
    show_one_line_box(prefix + path_for_screen(file_name, static_cast<int>(room)) + " ");
}

void print_header(const ListingColumns& columns) {
    printer_printf("\r\n row   ");
    for (int k = 0; k < columns.count; ++k) printer_printf("%10s ", column_names[columns.index[k]]);
}

void print_cell(const Cell* cell) {
    if (cell == nullptr)
        printer_printf("%10s ", "*0*");
    else if (cell->kind == CELL_TEXT)
        printer_printf("%10s ", cell->text);
    else
        printer_printf(" %9.3f ", static_cast<double>(cell->value));
}

void print_listing(const ListingColumns& columns) {
    printer_printf("\r\n%s\r\n", sample_names[current_sample]);
    int16_t line = 0;
    int16_t page = 0;
    for (int r = 0; r <= max_row_used; ++r) {
        if (sample_members[current_sample][r] == 0) continue;
        if (line == 0) print_header(columns);
        printer_printf("\r\n%4d   ", r + 1);
        for (int k = 0; k < columns.count; ++k) print_cell(cell_slot(r, columns.index[k]));
        if (++line == ROWS_PER_HEADER) line = 0;
        if (++page == ROWS_PER_PAGE) {
            printer_printf("\f");
            page = 0;
        }
    }
    printer_printf("\r\n>>>\f");
}

// The sample to list, never one of size 0; -1 for Esc.
int16_t choose_sample() {
    for (;;) {
        const int16_t sample = pick_sample(6, 4);
        if (sample < 0 || sample_size[sample] != 0) return sample;
    }
}

// Up to six different non-empty columns, each name written over its prompt;
// Esc ends the choice with the columns chosen so far.
ListingColumns choose_columns() {
    ListingColumns columns;
    for (int k = 0; k < LISTING_COLUMNS_MAX; ++k) {
        move_window_cursor(3 + k, 2);
        write_text("colum -->");
        int16_t column;
        for (;;) {
            column = pick_column(6, 15);
            if (column < 0) return columns;
            if (classify_column(column) == 0) continue;
            if (!is_chosen(columns, column)) break;
            move_window_cursor(3 + k, 2);
            write_text("colum -->");
        }
        columns.index[columns.count++] = column;
        move_window_cursor(3 + k, 2);
        write_formatted("%-15s", column_names[column]);
    }
    return columns;
}

// Everything between opening the window and the closing pause; returning
// ends the command there.
void run_listing_dialog() {
    write_text("\n\n  note:  < Alt P > dumps any text-window to printer");
    wait_key();
    if (!confirm_printer_ready()) return;
    wait_key();
    clear_window(active_window_attr());
    const int16_t sample = choose_sample();
    if (sample < 0) return;
    write_formatted("\n %s", sample_names[sample]);
    current_sample = sample;
    write_text("\n\n*\n*\n*\n*\n*\n*");
    const ListingColumns columns = choose_columns();
    write_text("\n\n  Print [Yes,No]? ");
    if (get_yes_no(0) != 'Y') return;
    if (!confirm_printer_ready()) return;
    print_listing(columns);
    end_job_and_report();
}

}  // namespace

int16_t confirm_printer_ready() {
    const int status = printer_port_io(2, 0, 0);
    if (status == PRINTER_READY_STATUS) return PRINTER_READY_STATUS;
    if (open_window(11, 24, 13, 54, BOX_NONE, MESSAGE_BOX_BORDER, MESSAGE_BOX_TEXT) == 0) return 0;
    write_text("\n Make sure, printer is ready !");
    beep();
    const int key = read_key();
    close_window();
    return (key & 0xFF) == '\r' ? 1 : 0;
}

void printer_printf(const char* format, ...) {
    char buffer[PRINTER_BUFFER_BYTES];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    for (const char* p = buffer; *p != '\0'; ++p) printer_port_io(0, static_cast<unsigned char>(*p), 0);
}

void print_sample_listing() {
    update_extent();
    if (open_window(RESULT_TOP, RESULT_LEFT, RESULT_BOTTOM, RESULT_RIGHT, BOX_SINGLE, RESULT_BORDER_ATTR,
                    WORKSHEET_WINDOW_ATTR) == 0)
        return;
    set_window_title(" PRINT ", TITLE_CENTRED, WORKSHEET_TITLE_ATTR);
    run_listing_dialog();
    pause_for_key();
    close_window();
}

// The window is copied before the file header is redrawn: the header clears
// screen rows 3 to 5, which a window may cover, and the copy must show the
// window as the user saw it.
void print_window_hot_key() {
    if (!confirm_printer_ready()) return;
    print_window();
    show_file_header();
    printer_printf("\n\n");
    end_job_and_report();
}
