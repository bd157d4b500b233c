/*
 * Runs the entry grid of an r x k table and prints a fresh analysis under it after each accepted
 * entry, once no cell is empty. run_rxk_chi_square reads the dimensions, marks the cells as not
 * entered and hands the table to edit_grid, which loops over keys until Esc. Arrow keys move the
 * GridCursor; a character key starts an entry through enter_count, after which advance steps on.
 * The cursor counts from 0 and the table from 1, so access through the cursor adds 1.
 */
#include "stats/rxk_table_window.h"

#include <cstdint>

#include "platform/kit.h"
#include "platform/text.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/rxk_table.h"

namespace {

const char* const TITLE = " Chi-Square Test for r x k Contingency Tables with Partitioning ";
constexpr int CELL_ATTR = 0x1F;
constexpr int CURSOR_ATTR = 0x70;
constexpr int TEXT_ATTR = 0x1E;
constexpr int BLANK_ATTR = 0x11;
constexpr int LAST_ROW = 18;
constexpr int TREND_ROW = 16;
constexpr int FIELD_WIDTH = 5;

// Cells start at columns 7, 14 and so on up to 49; draw_cell fills 6 columns, which leaves one
// free between neighbours.
int cell_column(int j) { return 7 * j + 7; }

// A dimension from a 2-character field; 0 when it is outside 2..MAX_TABLE_DIM.
int read_dimension(int row) {
    // Two characters and the terminating null.
    char text[3];
    read_text_field(text, static_cast<int16_t>(row), 23, 2);
    const long value = text_to_long(text);
    return value >= 2 && value <= MAX_TABLE_DIM ? static_cast<int>(value) : 0;
}

void draw_cell(const ContingencyTable& table, int i, int j, int attr) {
    fill_window_area(i + 2, cell_column(j), i + 2, cell_column(j) + 5, ' ', attr);
    move_window_cursor(i + 2, cell_column(j));
    set_text_attr(attr);
    if (table.count[i + 1][j + 1] != CELL_NOT_ENTERED) write_formatted("%ld", static_cast<long>(table.count[i + 1][j + 1]));
}

void draw_grid_labels(int r, int k) {
    clear_window(active_window_attr());
    for (int c = 0; c < k; ++c) {
        move_window_cursor(1, cell_column(c));
        write_formatted("c%ld", static_cast<long>(c + 1));
    }
    for (int i = 0; i < r; ++i) {
        move_window_cursor(i + 2, 1);
        write_formatted("r%ld", static_cast<long>(i + 1));
    }
}

// The cleared rows include TREND_ROW, so a trend line from an earlier analysis goes too.
void blank_below_grid(int r) { fill_window_area(r + 4, 0, LAST_ROW, 75, ' ', BLANK_ATTR); }

const char* rule_text(RxkRule rule) {
    switch (rule) {
    case RxkRule::SmallTotal: return " (N < 20)";
    case RxkRule::ExpectedBelowOne: return " (expected frequency < 1)";
    case RxkRule::TooManyBelowFive: return " (more than 20% expected frequencies < 5)";
    case RxkRule::None: break;
    }
    return "";
}

void print_component(int number, const RxkComponent& c) {
    write_formatted("v%-2d: ", number);
    write_formatted("r%ld/%ld - c%ld/%ld  X\xFD=%8.2f", static_cast<long>(c.i - 1), static_cast<long>(c.i),
                    static_cast<long>(c.j - 1), static_cast<long>(c.j), c.chi_square);
    clear_window_line_end();
    if (!(c.p < 0.05)) {
        write_text("   NS");
        return;
    }
    write_formatted("  p< %6.4f ", p_upper_bound(c.p, 4));
    if (c.starred) write_char('*');
}

// One line a component; a line that would fall past the page pauses and the
// listing goes on at the page's top.
void print_components(const RxkAnalysis& analysis, int r) {
    int row = r + 5;
    for (std::size_t n = 0; n < analysis.components.size(); ++n) {
        // The page ends at row 23 - r or after LAST_ROW, whichever comes first. With r = 7 the
        // lines take rows 12 to 15, four a page; with r = 3 they take rows 8 to 18, eleven a page.
        if (row == 23 - r || row > LAST_ROW) {
            move_window_cursor(LAST_ROW, 73);
            write_text(">>");
            read_key();
            blank_below_grid(r);
            row = r + 5;
        }
        move_window_cursor(row++, 1);
        print_component(static_cast<int>(n + 1), analysis.components[n]);
    }
}

void print_analysis(const RxkAnalysis& analysis, int r, int k) {
    // draw_cell leaves the attribute of the last cell set, so the text colour has to be restored
    // before printing.
    set_text_attr(TEXT_ATTR);
    move_window_cursor(r + 3, 0);
    clear_window_line_end();
    move_window_cursor(r + 3, 1);
    write_formatted("N= %ld", static_cast<long>(analysis.n));
    if (analysis.rule != RxkRule::None) {
        write_text(rule_text(analysis.rule));
        blank_below_grid(r);
        return;
    }
    write_formatted("   X\xFD= %-6.2f  v= %-ld  p < %6.4f", analysis.chi_square, static_cast<long>(analysis.df),
                    p_upper_bound(analysis.p, 4));
    if (r == 2 && k == 2) {
        blank_below_grid(r);
        return;
    }
    print_components(analysis, r);
}

void print_trend(const TrendTest& trend) {
    if (!trend.shown) return;
    move_window_cursor(TREND_ROW, 1);
    clear_window_line_end();
    write_formatted("Ranksum for trend: n1= %ld  Rs(1)= %.1f  t= %-7.3g", static_cast<long>(trend.n1),
                    trend.rank_sum, trend.t);
    if (trend.p < 0.05)
        // The format's 0 flag has no effect beside '-': the same as "%-6.4f".
        write_formatted("  p< %-6.4f", p_upper_bound(trend.p, 4));
    else
        write_text(" NS");
}

// The trend comes second because print_analysis may blank the area that holds its row. With r = 2
// there are at most 6 components, on rows 7 to 12, so the listing does not reach row 16.
void analyse_and_print(const ContingencyTable& table, int r, int k) {
    print_analysis(analyse_rxk_table(table, r, k), r, k);
    if (r == 2) print_trend(test_ranksum_trend(table, k));
}

struct GridCursor {
    int i = 0;
    int j = 0;
};

// The high byte of the key is the scan code: up, down, left, right in the order of the cases. At
// an edge the cursor stays where it is.
void move_by_arrow(int key, GridCursor& cursor, int r, int k) {
    switch (key >> 8) {
    case 0x48: if (cursor.i > 0) --cursor.i; break;
    case 0x50: if (cursor.i < r - 1) ++cursor.i; break;
    case 0x4B: if (cursor.j > 0) --cursor.j; break;
    case 0x4D: if (cursor.j < k - 1) ++cursor.j; break;
    default: break;
    }
}

// Goes along the row, then to the start of the next one. In the last cell the cursor stays, so a
// further entry replaces that count.
void advance(GridCursor& cursor, int r, int k) {
    if (cursor.j < k - 1) {
        ++cursor.j;
    } else if (cursor.i < r - 1) {
        cursor.j = 0;
        ++cursor.i;
    }
}

// The typed key starts a 5-character entry in the cell; true when the entry
// was taken (an empty one, or one beginning with '-', is refused).
bool enter_count(ContingencyTable& table, const GridCursor& cursor, int key) {
    // The key has already been read, so it is put back for read_text_field to take as the first
    // character.
    push_key(key);
    char text[FIELD_WIDTH + 1];
    read_text_field(text, static_cast<int16_t>(cursor.i + 2), static_cast<int16_t>(cell_column(cursor.j)),
                    FIELD_WIDTH);
    // A typed -1 would be taken for CELL_NOT_ENTERED. A 0 is a valid count and passes.
    if (text[0] == '\0' || text[0] == '-') return false;
    table.count[cursor.i + 1][cursor.j + 1] = static_cast<int32_t>(text_to_long(text));
    draw_cell(table, cursor.i, cursor.j, CELL_ATTR);
    return true;
}

void edit_grid(ContingencyTable& table, int r, int k) {
    GridCursor cursor;
    for (;;) {
        draw_cell(table, cursor.i, cursor.j, CURSOR_ATTR);
        const int key = read_key();
        if ((key & 0xFF) == 0x1B) return;
        // A low byte of 0 marks a key without a character, such as an arrow. The cell is redrawn
        // in its normal colour before the cursor leaves it.
        if ((key & 0xFF) == 0) {
            draw_cell(table, cursor.i, cursor.j, CELL_ATTR);
            move_by_arrow(key, cursor, r, k);
            continue;
        }
        // After a refused entry the loop redraws the cell with the count it still holds.
        if (!enter_count(table, cursor, key)) continue;
        advance(cursor, r, k);
        if (table_complete(table, r, k)) analyse_and_print(table, r, k);
    }
}

}  // namespace

void run_rxk_chi_square() {
    ResultWindow window(TITLE, WindowStyle::DirectInput);
    if (!window) return;
    move_window_cursor(2, 4);
    write_text("Number of Rows ?");
    move_window_cursor(4, 4);
    write_text("Number of Colums ?");
    int r = read_dimension(2);
    if (r == 0) return window.finish();
    int k = read_dimension(4);
    if (k == 0) return window.finish();
    // The analysis expects r <= k, so a request for 5 rows and 3 columns opens a grid of 3 rows
    // and 5 columns. The chi-square is the same either way round, but the counts must be typed in
    // the swapped layout.
    if (r > k) std::swap(r, k);
    draw_grid_labels(r, k);
    ContingencyTable table;
    for (auto& row : table.count)
        for (int32_t& cell : row) cell = CELL_NOT_ENTERED;
    edit_grid(table, r, k);
    window.finish();
}
