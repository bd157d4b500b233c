// The group dot plot: after the n-sample test, every value as a dot in the
// slot of its sample, with the group medians, sizes and the pooled median.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DotPlotGroup {
    int16_t slot;  // the sample index: groups stand in their sample's slot
    int size;
    float median;
};

struct GroupDotPlotData {
    std::string title;                // the column name
    std::vector<float> values;        // all values, ascending
    std::vector<int16_t> value_slots; // the slot of each value
    std::vector<DotPlotGroup> groups; // by group position
    float p;                          // the test's probability, 1 when none ran
};

// Draws the plot inside the chart frame.
void draw_group_dots(const GroupDotPlotData& data);
// Offers the plot (" Show graph ") unless there is nothing to spread: no
// values, or all of them equal.
void show_group_dots(const GroupDotPlotData& data);
