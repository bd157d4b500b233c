// The profiles of matched rows: after the one-sample test, each matched row
// as a polyline across the slots of its columns, the columns' names under
// the slots.
#pragma once

#include <string>
#include <vector>

struct RowProfiles {
    std::string sample_name;
    std::vector<std::string> column_names;  // k names, one slot each
    std::vector<float> rows;                // n rows of k values, row after row
    int n;
    float vmin;  // the range of the vertical axis
    float vmax;
    float p;  // the test's probability (1.0 when no test ran)
};

// Draws the plot inside the chart frame.
void draw_row_profiles(const RowProfiles& profiles);
// Offers the plot (" Show graph ") when there is something to draw: at
// least two columns and two rows, and a range above 0.00001.
void show_row_profiles(const RowProfiles& profiles);
