#include "stats/cross_table_window.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/cross_table.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int LAST_ROW = 18;
constexpr int N_COLUMN = 60;
constexpr int ONE_WAY_PAGE = 19;
constexpr int TWO_WAY_PAGE = 15;
// The grid: the column labels on row 3, a row class on each row below;
// each count takes CELL_WIDTH columns after a label of LABEL_WIDTH.
constexpr int HEADER_ROW = 3;
constexpr int FIRST_GRID_ROW = 4;
constexpr int LABEL_WIDTH = 5;
constexpr int CELL_WIDTH = 6;
// Header labels past the twelfth would start beyond the window's 76 columns
// and wrap onto the grid; with that many the table stops anyway.
constexpr int HEADER_LABELS_SHOWN = 12;
constexpr double BELL_BELOW = 0.05;
constexpr int P_DECIMALS = 5;

// The text of each member row of sample in column (null for an empty or
// numeric cell), over every row of the worksheet.
std::vector<RowText> member_texts(int16_t sample, int16_t column) {
    std::vector<RowText> texts;
    for (int row = 0; row < MAX_ROWS; ++row) {
        if (!sample_members[sample][row]) continue;
        const Cell* cell = cell_slot(row, column);
        texts.push_back(cell != nullptr && cell->kind == CELL_TEXT ? cell->text : nullptr);
    }
    return texts;
}

// A column that holds texts (mixed columns warn and are taken); -1 for Esc.
int16_t pick_text_column() {
    for (;;) {
        const int16_t chosen = pick_column(8, 35);
        if (chosen < 0 || classify_column(chosen) < 0) return chosen;
    }
}

void write_label(std::string_view label, int width) { write_padded(std::string(label).c_str(), width); }

// Positions in the two-way layout, whose lines under a long table fall
// below the window: such a row scrolls the window up until it is the last
// one, so that the rule and the column totals show in full.
class TableRows {
public:
    void move_to(int row, int column) {
        int on_screen = row - scrolled_;
        if (on_screen > LAST_ROW) {
            move_window_cursor(LAST_ROW, 0);
            for (; on_screen > LAST_ROW; --on_screen, ++scrolled_) write_char('\n');
        }
        move_window_cursor(on_screen, column);
    }

private:
    int scrolled_ = 0;
};

void print_one_way_table(const OneWayTable& table) {
    PagedListing pages(ONE_WAY_PAGE);
    for (std::size_t i = 0; i < table.labels.size(); ++i) {
        const std::string_view label = table.labels[i];
        write_formatted("\n%8.*s   %4d  (%4.2f)  (%4.2f)", static_cast<int>(label.size()), label.data(),
                        table.counts[i], table.shares[i], table.cumulative_shares[i]);
        pages.line_written();
    }
    write_formatted("\n\ntotal--->  %4d", table.n);
}

void print_header(const TwoWayTable& table) {
    const int shown = std::min(static_cast<int>(table.column_labels.size()), HEADER_LABELS_SHOWN);
    for (int i = 0; i < shown; ++i) {
        move_window_cursor(HEADER_ROW, CELL_WIDTH * i + LABEL_WIDTH);
        write_label(table.column_labels[i], LABEL_WIDTH);
    }
    move_window_cursor(HEADER_ROW, 0);
}

// The counts, a row class to a line; false when the column classes are too
// many (after the first row's ten counts).
bool print_counts(const TwoWayTable& table) {
    const int nc = static_cast<int>(table.column_labels.size());
    PagedListing pages(TWO_WAY_PAGE);
    for (std::size_t k = 0; k < table.row_labels.size(); ++k) {
        write_char('\n');
        write_label(table.row_labels[k], LABEL_WIDTH);
        for (int j = 0; j < nc; ++j) {
            if (j == CROSS_MAX_COLUMN_CLASSES) {
                write_text("\n\n Too many classes i colum direction");
                return false;
            }
            write_formatted("%5d ", table.count(static_cast<int>(k), j));
        }
        pages.line_written();
    }
    return !table.too_many_column_classes;
}

void print_totals(const TwoWayTable& table) {
    const int nr = static_cast<int>(table.row_labels.size());
    const int nc = static_cast<int>(table.column_labels.size());
    const int totals_column = CELL_WIDTH * nc + LABEL_WIDTH;
    TableRows rows;
    for (int k = 0; k < nr; ++k) {
        rows.move_to(FIRST_GRID_ROW + k, totals_column);
        write_formatted("\xB3%4d", table.row_totals[k]);
        if (nc == 2 && table.row_shares[k]) write_formatted("   (%3.2f)", *table.row_shares[k]);
    }
    rows.move_to(FIRST_GRID_ROW + nr, LABEL_WIDTH);
    write_text(std::string(static_cast<std::size_t>(CELL_WIDTH * nc + 2), '\xC4').c_str());
    for (int j = 0; j < nc; ++j) {
        rows.move_to(FIRST_GRID_ROW + nr + 1, CELL_WIDTH * (j + 1));
        write_formatted("%4d ", table.column_totals[j]);
    }
    write_formatted("\xB3%4d", table.n);
    if (nr != 2) return;
    for (int j = 0; j < nc; ++j) {
        if (!table.column_shares[j]) continue;
        rows.move_to(FIRST_GRID_ROW + nr + 2, CELL_WIDTH * (j + 1) - 1);
        write_formatted("(%3.2f)", *table.column_shares[j]);
    }
}

void print_test(const ChiSquareLine& test) {
    beep_if_below(test.p, BELL_BELOW);
    write_formatted("\n\nX\xFD=%6.2f   df=%d   p < %07.5f", test.x2, test.df, p_upper_bound(test.p, P_DECIMALS));
}

void print_two_way_table(const TwoWayTable& table) {
    print_header(table);
    if (!print_counts(table) || !table.has_totals) return;
    print_totals(table);
    if (table.test) print_test(*table.test);
}

void start_table_page() { clear_window(active_window_attr()); }

int show_one_way(int16_t sample, int16_t row_column, const std::vector<RowText>& row_texts) {
    const OneWayTable table = count_one_way(row_texts);
    start_table_page();
    write_formatted("%s/%s\n", sample_names[sample], column_names[row_column]);
    print_one_way_table(table);
    return table.n;
}

int show_two_way(int16_t sample, int16_t row_column, const std::vector<RowText>& row_texts,
                 int16_t column_column) {
    const TwoWayTable table = count_two_way(row_texts, member_texts(sample, column_column));
    start_table_page();
    write_formatted("%s\n           %s\n%s", sample_names[sample], column_names[column_column],
                    column_names[row_column]);
    print_two_way_table(table);
    return table.n;
}

// Everything between the open window and its end; the N shown at the end.
int cross_table_in_window() {
    const int16_t sample = pick_sample(6, 15);
    if (sample < 0) return 0;
    write_formatted("\n%s   ", sample_names[sample]);
    if (sample_size[sample] == 0) {
        report_sample_not_defined();
        return 0;
    }
    write_text("\n row label (charachter field): ");
    const int16_t row_column = pick_text_column();
    if (row_column < 0) return 0;
    write_text(column_names[row_column]);
    const std::vector<RowText> row_texts = member_texts(sample, row_column);
    write_text("\n\n colum label (character field): ");
    const int16_t column_column = pick_text_column();
    if (column_column < 0) return show_one_way(sample, row_column, row_texts);
    write_text(column_names[column_column]);
    return show_two_way(sample, row_column, row_texts, column_column);
}

// "N=" stands at the right of the last row; a line that reaches it there
// moves up one first, so that no count is written over.
void write_total_at_end(int n) {
    int row = 0;
    int column = 0;
    read_window_cursor(&row, &column);
    if (row == LAST_ROW && column > N_COLUMN) write_char('\n');
    move_window_cursor(LAST_ROW, N_COLUMN);
    write_formatted("N=%3d", n);
}

}  // namespace

void run_cross_table() {
    ResultWindow window(" [Count] of text colums ", WindowStyle::Worksheet);
    if (!window) return;
    write_total_at_end(cross_table_in_window());
    window.finish();
}
