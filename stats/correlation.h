// The correlation of two variables over the rows where both hold numbers:
// Spearman's rank correlation with and without its tie correction and its t
// test, Pearson's r with its t test, the regression line of Y on X and the
// 95% and 99% limits of r.  A plain computation: values in, a record of
// every figure the window prints out.
#pragma once

#include <span>

#include "stats/sort.h"

// What ranking one variable found about its ties.
struct RankTies {
    int runs = 0;      // runs of more than one equal value
    double sum = 0.0;  // T: the sum of t^3 - t over those runs
};

// A pair of limits, the smaller first.
struct CorrelationLimits {
    float lower = 0.0f;
    float upper = 0.0f;
};

struct Correlation {
    int n = 0;  // pairs
    // The range of each variable over the pairs.
    float x_min = 3.0e38f;
    float x_max = -3.0e38f;
    float y_min = 3.0e38f;
    float y_max = -3.0e38f;

    RankTies x_ties;
    RankTies y_ties;
    double sum_d2 = 0.0;  // sum of the squared rank differences

    // X or Y holds one value over every pair: no coefficient is defined and
    // none of the figures below is computed.
    bool x_constant = false;
    bool y_constant = false;

    double rs = 0.0;            // Spearman, without the tie correction
    double rs_corrected = 0.0;  // Spearman, corrected for ties
    // Spearman's t test: only from SPEARMAN_TEST_MIN_N pairs on, and not for
    // a perfect rank relation.
    bool spearman_test = false;
    double spearman_t = 0.0;
    float spearman_p = 1.0f;

    double r = 0.0;  // Pearson
    // Pearson's t test: not for a perfect linear relation.
    bool pearson_test = false;
    double t = 0.0;
    double p = 1.0;
    // The regression line Y = a + b X, only while p < REGRESSION_P_LIMIT.
    bool regression = false;
    double a = 0.0;
    double b = 0.0;
    // The limits of r from Fisher's z: only with more than three pairs.
    bool limits = false;
    CorrelationLimits limits_95;
    CorrelationLimits limits_99;

    int df() const { return n - 2; }
    bool constant() const { return x_constant || y_constant; }
};

constexpr int SPEARMAN_TEST_MIN_N = 11;
constexpr double REGRESSION_P_LIMIT = 0.5;

// x and y: the n pairs as items of key i (the pair's position) and value;
// on return each value has been replaced by its rank (ties get the mean of
// their ranks) and the items stand in key order again.
Correlation compute_correlation(std::span<RankItem> x, std::span<RankItem> y);
// The same from plain values, x[i] paired with y[i].
Correlation compute_correlation(std::span<const float> x, std::span<const float> y);
