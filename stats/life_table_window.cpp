/*
 * Takes a life table run from its prompts to the plot. choose_inputs gathers the time column, the
 * censoring sample and the groups, collect_group turns each group into sorted times and a table,
 * and print_group pages the tables. The time column travels in the global life_table_time_column,
 * which the helpers read, so it must be chosen before they run. The groups widen one common time
 * range, so the curves are plotted only after the last group is collected and the window is
 * finished.
 */
#include "stats/life_table_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charts/survival_curves.h"
#include "platform/kit.h"
#include "shell/procedure_kit.h"
#include "shell/prompts.h"
#include "stats/life_table.h"
#include "worksheet/samples.h"
#include "worksheet/worksheet.h"

int16_t life_table_time_column = -1;

namespace {

constexpr const char* TITLE = " LIFE TABLE (Kaplan-Meier) ";
constexpr const char* INTRO =
    "\n\n Time between entry to study\n and a subsequent event           (column) -->\n\n"
    " Sample defining censored or\n (lost to follow-up) observations (sample)\n\n\n"
    " Sample(s) defining included observations:";
// Written as text: its '%' is a character, not a conversion.
constexpr const char* COLUMN_HEADINGS = "  Events  AtRisk   n' Proportion  LifeTable  95% Conf.Lim.";
// Used both by the headings test and by the PagedListing in print_group, so that the two count
// pages alike.
constexpr int PAGE_LINES = 14;
// Equal to the width given to the column name in write_page_headings, so that the times line up
// under it.
constexpr int TIME_WIDTH = 11;
constexpr int FIRST_GROUP_ROW = 9;
constexpr int GROUP_NAME_COLUMN = 45;
// The eleventh name would fall below the window: it stands beside the tenth.
constexpr int LAST_WINDOW_ROW = 18;
constexpr int OVERFLOW_NAME_COLUMN = 60;

// sorted_times is ascending and is kept beside the table because survival_curve takes both.
struct Group {
    int16_t sample;
    std::vector<float> sorted_times;
    LifeTable table;
};

bool chosen_before(const std::vector<int16_t>& samples, int16_t sample) {
    return std::find(samples.begin(), samples.end(), sample) != samples.end();
}

// g counts from 0: names 0 to 9 take rows 9 to 18, while g = 10 gives row 19 and so moves to row
// 18, column 60.
void write_group_name(int g, int16_t sample) {
    const int row = FIRST_GROUP_ROW + g;
    if (row <= LAST_WINDOW_ROW)
        move_window_cursor(row, GROUP_NAME_COLUMN);
    else
        move_window_cursor(LAST_WINDOW_ROW, OVERFLOW_NAME_COLUMN);
    write_text(sample_names[sample]);
}

// Group samples until Esc; false when an undefined sample ends the run.
bool choose_groups(int16_t censoring, std::vector<int16_t>& groups) {
    for (;;) {
        const int16_t sample = pick_sample(10, 65);
        // Esc counts as success even when no group has been chosen.
        if (sample < 0) return true;
        // Groups already chosen are dropped as well, because run_life_table cancels the whole run
        // on false.
        if (sample_size[sample] == 0) {
            report_sample_not_defined();
            return false;
        }
        // The censoring sample and repeated samples are passed over without a message, and the
        // prompt returns.
        if (sample == censoring || chosen_before(groups, sample)) continue;
        write_group_name(static_cast<int>(groups.size()), sample);
        current_sample = sample;
        groups.push_back(sample);
    }
}

// The group's rows with a number in the time column, sorted by time, and
// their table; every time widens the common range.
Group collect_group(int16_t sample, int16_t censoring, TimeRange& range) {
    const std::vector<int> rows = complete_member_rows(sample, {life_table_time_column});
    std::vector<float> times;
    for (int row : rows) {
        times.push_back(cell_number(row, life_table_time_column));
        range.widen(times.back());
    }
    Group group{sample, {}, {}};
    std::vector<unsigned char> censored;
    // The order holds positions in times, which are also positions in rows, so each flag stays
    // with its time: times 5, 2, 9 give the order 1, 0, 2 and the flags of rows[1], rows[0],
    // rows[2].
    for (int i : order_by_time(times)) {
        group.sorted_times.push_back(times[i]);
        censored.push_back(sample_members[censoring][rows[i]] != 0 ? 1 : 0);
    }
    group.table = compute_life_table(group.sorted_times, censored);
    return group;
}

void write_page_headings(int16_t sample) {
    clear_window(active_window_attr());
    write_formatted("\n LIFE TABLE: %s:\n", sample_names[sample]);
    write_formatted("\n%11s", column_names[life_table_time_column]);
    write_text(COLUMN_HEADINGS);
}

void write_line(const LifeTableLine& line) {
    write_formatted("\n%*s   %4d    %4d %4d    %6.3f    %6.3f", TIME_WIDTH, fit_g(line.time, TIME_WIDTH).c_str(), line.events,
                    line.at_risk, line.effective, line.proportion, line.survival);
    if (line.has_band) write_formatted("     %4.2f to %4.2f", line.lower, line.upper);
}

// The group's lines, 14 a page, each page under its headings; then " >>".
void print_group(const Group& group) {
    PagedListing pages(PAGE_LINES);
    for (std::size_t i = 0; i < group.table.lines.size(); ++i) {
        if (i % PAGE_LINES == 0) write_page_headings(group.sample);
        write_line(group.table.lines[i]);
        pages.line_written();
    }
    write_text("\n >>");
    pause_for_key();
}

struct Inputs {
    int16_t censoring = -1;
    std::vector<int16_t> groups;
};

// The time column, the censoring sample and the groups, each name written
// beside its question; false when the run ends without tables.
bool choose_inputs(Inputs& inputs) {
    life_table_time_column = pick_numeric_column(6, 49);
    if (life_table_time_column < 0) return false;
    move_window_cursor(3, 48);
    write_text(column_names[life_table_time_column]);
    move_window_cursor(6, 44);
    write_text("-->");
    inputs.censoring = pick_sample(9, 51);
    if (inputs.censoring < 0) return false;
    current_sample = inputs.censoring;
    move_window_cursor(6, 48);
    write_text(sample_names[inputs.censoring]);
    // This only reports: the run still goes on to the groups.
    if (sample_size[inputs.censoring] == 0) report_sample_not_defined();
    return choose_groups(inputs.censoring, inputs.groups);
}

}  // namespace

void run_life_table() {
    update_extent();
    ResultWindow window(TITLE, WindowStyle::Worksheet);
    if (!window) return;
    write_text(INTRO);
    Inputs inputs;
    if (!choose_inputs(inputs)) {
        // choose_inputs stores the column before its later prompts, so a cancel there would
        // otherwise leave it set.
        life_table_time_column = -1;
        window.finish();
        return;
    }
    SurvivalCurves curves{sample_names[inputs.censoring], column_names[life_table_time_column], {}, {}};
    std::vector<Group> groups;
    show_wait_box(1);
    for (int16_t sample : inputs.groups) groups.push_back(collect_group(sample, inputs.censoring, curves.range));
    show_wait_box(0);
    for (const Group& group : groups) {
        print_group(group);
        curves.groups.push_back(survival_curve(sample_names[group.sample], group.sorted_times, group.table));
    }
    window.finish();
    plot_survival_curves(curves);
}
