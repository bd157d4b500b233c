/*
 * Asks for a sample and four count columns, makes one 2x2 stratum of each complete row, and shows
 * the Mantel-Haenszel results. run_mantel_haenszel drives the prompts, and show_test passes the
 * strata to compute_mantel_haenszel and writes what comes back. stratum_text and pooled_text only
 * build strings and leave the screen to show_test. They take the empty optionals of the result as
 * the sign to leave a figure out.
 */
#include "stats/mantel_haenszel_window.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/kit.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

namespace {

constexpr int ROLES = 4;
// Row of the first label: show_sample writes its labels after three line feeds, so a change to
// that text must be matched here.
constexpr int ROLE_ROW = 3;
constexpr int ARROW_COLUMN = 22;
constexpr int STRATA_PER_PAGE = 13;

using RoleColumns = std::array<int16_t, ROLES>;

// Lets the compiler check the arguments against the format; GCC does not accept the attribute
// after the declarator of a definition, hence the separate declaration.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The result is cut at 255 characters, the buffer less its terminating zero.
std::string formatted(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string limits_text(const LimitPair& limits) {
    return formatted(" %8.2g to %-8.2g", limits.lower, limits.upper);
}

// The columns of a, b, c and d, each a numeric column not taken before; none
// on Esc.
std::optional<RoleColumns> choose_role_columns() {
    RoleColumns columns{};
    for (int k = 0; k < ROLES; ++k) {
        // End of the columns chosen so far. For k = 0 the searched range is empty, so the first
        // choice passes at once; later a column already in use brings the prompt back.
        const auto taken = columns.begin() + k;
        int16_t column = -1;
        do {
            move_window_cursor(ROLE_ROW + k, ARROW_COLUMN);
            write_text("-->");
            column = pick_numeric_column(6, 36);
            // Esc at one role gives up the roles already chosen too.
            if (column < 0) return std::nullopt;
        } while (std::find(columns.begin(), taken, column) != taken);
        columns[k] = column;
        move_window_cursor(ROLE_ROW + k, ARROW_COLUMN);
        // The name overwrites the arrow, and the trailing blanks clear what a short name leaves of
        // it.
        write_formatted("%s         ", column_names[column]);
    }
    return columns;
}

// The order of the columns is the order a, b, c, d of StratumCounts. A row lacking a number in one
// of the four columns gives no stratum.
std::vector<StratumCounts> read_strata(int16_t sample, const RoleColumns& columns) {
    std::vector<StratumCounts> strata;
    for (int row : complete_member_rows(sample, {columns.begin(), columns.end()}))
        strata.push_back({cell_number(row, columns[0]), cell_number(row, columns[1]),
                          cell_number(row, columns[2]), cell_number(row, columns[3])});
    return strata;
}

void show_test(int16_t sample, const RoleColumns& columns) {
    const MantelHaenszelResult result = compute_mantel_haenszel(read_strata(sample, columns));
    clear_window(active_window_attr());
    write_text(sample_names[sample]);
    write_text("\n\n  Total Cas(+) Cas(-) Ctrl(+) Ctrl(-)  Odds ratio (95% confidence interval)");
    PagedListing listing(STRATA_PER_PAGE);
    for (const StratumLine& line : result.strata) {
        write_text(stratum_text(line).c_str());
        listing.line_written();
    }
    // The strata before the refused count are already listed: a value of 2.5 in the third stratum
    // leaves two lines, then the message and no pooled figures.
    if (result.refused_count) {
        beep();
        write_formatted("\n\n Error: The value %g is negative or not an integer", *result.refused_count);
        return;
    }
    write_text(pooled_text(result).c_str());
}

// The sample's name and the role labels; false when the sample has no rows.
bool show_sample(int16_t sample) {
    current_sample = sample;
    write_formatted("\n %s\n\n   Cases 'Positive'\n    Cases 'Negative'"
                    "\n Controls 'Positive'\n Controls 'Negative'",
                    sample_names[sample]);
    if (sample_size[sample] != 0) return true;
    report_sample_not_defined();
    return false;
}

}  // namespace

// The line ends after the counts when b·c is 0, and after the odds ratio when some count is 0.
std::string stratum_text(const StratumLine& line) {
    const StratumCounts& s = line.counts;
    std::string text = formatted("\n%7s %6s %6s  %6s  %6s", fit_g(line.total, 7).c_str(),
                                 fit_g(s.a, 6).c_str(), fit_g(s.b, 6).c_str(), fit_g(s.c, 6).c_str(),
                                 fit_g(s.d, 6).c_str());
    if (line.odds_ratio) text += formatted("  %8.3g", *line.odds_ratio);
    if (line.limits) text += limits_text(*line.limits);
    return text;
}

// Each missing result shortens the text: without a chi-square it ends before that line, and
// without a pooled odds ratio it ends after p, since the test-based limits need both.
std::string pooled_text(const MantelHaenszelResult& result) {
    const std::optional<float>& odds_ratio = result.pooled_odds_ratio;
    std::string text = formatted("\n%7s  POOLED ESTIMATE OF ODDS RATIO=", fit_g(result.sums.n, 7).c_str());
    text += odds_ratio ? formatted("%8.3g", *odds_ratio) : " undefined";
    if (result.pooled_limits) text += limits_text(*result.pooled_limits);
    if (result.rule_of_5_violated) text += "\n\n Invalid test: Violation of the 'rule of 5'";
    if (!result.chi_square) return text;
    text += formatted("\n\n X\xFD(mh)=%-6s df=1 p< %-6.5f", fit_g(*result.chi_square, 6, 4).c_str(),
                      p_upper_bound(result.p, 5));
    if (!odds_ratio) return text;
    text += formatted("  OR(mh)=%8.3g", *odds_ratio);
    if (result.test_based_limits) text += limits_text(*result.test_based_limits);
    return text;
}

void run_mantel_haenszel() {
    update_extent();
    ResultWindow window(" MANTEL-HAENSZEL CHI-SQUARED TEST ", WindowStyle::Worksheet);
    if (!window) return;
    const int16_t sample = pick_sample(6, 4);
    // The sign is tested first because show_sample uses the number as an array index.
    if (sample >= 0 && show_sample(sample))
        if (const std::optional<RoleColumns> columns = choose_role_columns()) show_test(sample, *columns);
    window.finish();
}
