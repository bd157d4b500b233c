// The scatter plot: after the correlation, each pair of the two chosen
// columns as a small circle, with the dotted regression line when the
// correlation printed one.
#pragma once

#include <string>
#include <vector>

struct ScatterPlot {
    std::vector<float> x;  // the pairs, x[i] with y[i]
    std::vector<float> y;
    std::string x_name;
    std::string y_name;
    std::string sample_name;
    float x_min = 0.0f;
    float x_max = 0.0f;
    float y_min = 0.0f;
    float y_max = 0.0f;
    float rs = 0.0f;  // Spearman's, corrected for ties
    float p = 1.0f;   // Spearman's p; 1 when no test ran
    // The regression line Y = a + b X and Pearson's r for its label, when
    // the correlation printed the line.
    bool line = false;
    float a = 0.0f;
    float b = 0.0f;
    float r = 0.0f;
};

// The plot's gate: two pairs or more and a positive, finite range on both
// axes.
bool scatter_plot_drawable(const ScatterPlot& plot);
// Draws the plot into the chart frame (see show_chart).
void draw_scatter(const ScatterPlot& plot);
