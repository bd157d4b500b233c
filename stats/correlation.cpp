#include "stats/correlation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/probability.h"

namespace {

// The normal deviates of the 95% and 99% limits of r.
constexpr double Z_95 = 1.96;
constexpr double Z_99 = 2.576;

double cube_minus_self(double n) { return n * n * n - n; }

// Rounding can carry a coefficient of a perfect relation just past 1.
double clamp_to_unit(double r) { return std::clamp(r, -1.0, 1.0); }

bool is_perfect(double r) { return r == 1.0 || r == -1.0; }

// t of a correlation coefficient with n - 2 degrees of freedom; |r| < 1.
double t_of(double r, int n) { return std::fabs(r) * std::sqrt((n - 2) / (1 - r * r)); }

// Runs of t equal values starting at 0-based position i (in value order)
// get the rank i + 1 + (t - 1) / 2; the items stand in key order again
// afterwards.  The keys are the positions 0..n-1, so placing each rank at
// its key restores that order without a second sort.
RankTies rank_in_place(std::span<RankItem> items) {
    std::vector<RankItem> sorted(items.begin(), items.end());
    std::sort(sorted.begin(), sorted.end(), [](const RankItem& a, const RankItem& b) { return a.value < b.value; });
    RankTies ties;
    const std::size_t n = sorted.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t t = 1;
        while (i + t < n && sorted[i + t].value == sorted[i].value) ++t;
        const float rank = static_cast<float>(i + 1 + (t - 1) * 0.5);
        for (std::size_t j = i; j < i + t; ++j) items[sorted[j].key] = {sorted[j].key, rank};
        if (t > 1) {
            ++ties.runs;
            ties.sum += cube_minus_self(static_cast<double>(t));
        }
        i += t;
    }
    return ties;
}

void find_ranges(std::span<const RankItem> x, std::span<const RankItem> y, Correlation& c) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        c.x_min = std::min(c.x_min, x[i].value);
        c.x_max = std::max(c.x_max, x[i].value);
        c.y_min = std::min(c.y_min, y[i].value);
        c.y_max = std::max(c.y_max, y[i].value);
    }
    c.x_constant = c.x_min == c.x_max;
    c.y_constant = c.y_min == c.y_max;
}

double mean_of(std::span<const RankItem> items) {
    double sum = 0.0;
    for (const RankItem& item : items) sum += item.value;
    return sum / static_cast<double>(items.size());
}

// Sums of squared deviations from the means and of their products, in two
// passes, so that a near-perfect relation keeps its digits.
struct Deviations {
    double mean_x = 0.0;
    double mean_y = 0.0;
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
};

Deviations deviations_of(std::span<const RankItem> x, std::span<const RankItem> y) {
    Deviations d;
    d.mean_x = mean_of(x);
    d.mean_y = mean_of(y);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double dx = x[i].value - d.mean_x;
        const double dy = y[i].value - d.mean_y;
        d.sxx += dx * dx;
        d.syy += dy * dy;
        d.sxy += dx * dy;
    }
    return d;
}

void rank_both(std::span<RankItem> x, std::span<RankItem> y, Correlation& c) {
    c.x_ties = rank_in_place(x);
    c.y_ties = rank_in_place(y);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = static_cast<double>(x[i].value) - y[i].value;
        c.sum_d2 += d * d;
    }
}

void spearman(Correlation& c) {
    const double n = c.n;
    const double n3 = cube_minus_self(n);
    c.rs = 1 - 6 * c.sum_d2 / n / (n * n - 1);
    const double tx = c.x_ties.sum;
    const double ty = c.y_ties.sum;
    // The ties lower the numerator for either sign of the relation.
    const double numerator = n3 - 6 * c.sum_d2 - (tx + ty) / 2;
    c.rs_corrected = clamp_to_unit(numerator / std::sqrt(n3 * n3 - n3 * (tx + ty) + tx * ty));
    if (c.n < SPEARMAN_TEST_MIN_N || is_perfect(c.rs_corrected)) return;
    c.spearman_test = true;
    c.spearman_t = t_of(c.rs_corrected, c.n);
    c.spearman_p = static_cast<float>(compute_t_two_tailed_p(static_cast<float>(c.spearman_t), c.df()));
}

// The limits of r for the normal deviate z_c, through Fisher's z.
CorrelationLimits limits_of(double z, double z_c, int n) {
    const double se = std::sqrt(n - 3.0);
    auto back = [](float zf) {
        const double e = std::exp(2.0 * zf);
        return static_cast<float>((e - 1) / (e + 1));
    };
    return {back(static_cast<float>(z - z_c / se)), back(static_cast<float>(z + z_c / se))};
}

void pearson(const Deviations& d, Correlation& c) {
    c.r = clamp_to_unit(d.sxy / std::sqrt(d.sxx * d.syy));
    if (is_perfect(c.r)) return;
    c.t = t_of(c.r, c.n);
    c.p = compute_t_two_tailed_p(static_cast<float>(c.t), c.df());
    if (!(c.p < REGRESSION_P_LIMIT)) return;
    c.regression = true;
    c.b = d.sxy / d.sxx;
    c.a = d.mean_y - c.b * d.mean_x;
    // With three pairs the standard error of z, 1 / sqrt(n - 3), is infinite.
    if (c.n <= 3) return;
    c.limits = true;
    const double z = 0.5 * std::log((1 + c.r) / (1 - c.r));
    c.limits_95 = limits_of(z, Z_95, c.n);
    c.limits_99 = limits_of(z, Z_99, c.n);
}

}  // namespace

Correlation compute_correlation(std::span<RankItem> x, std::span<RankItem> y) {
    Correlation c;
    c.n = static_cast<int>(x.size());
    if (c.n < 2) return c;
    find_ranges(x, y, c);
    // Pearson's sums come from the values, before ranking replaces them.
    const Deviations values = deviations_of(x, y);
    rank_both(x, y, c);
    if (c.constant()) return c;
    spearman(c);
    pearson(values, c);
    return c;
}

Correlation compute_correlation(std::span<const float> x, std::span<const float> y) {
    std::vector<RankItem> x_items(x.size());
    std::vector<RankItem> y_items(y.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        x_items[i] = {static_cast<int16_t>(i), x[i]};
        y_items[i] = {static_cast<int16_t>(i), y[i]};
    }
    return compute_correlation(std::span<RankItem>(x_items), std::span<RankItem>(y_items));
}
