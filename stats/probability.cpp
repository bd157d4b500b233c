#include "stats/probability.h"

#include <cmath>

#include "stats/ln_factorial.h"

namespace {

constexpr float CHI_SQUARE_LOWER_CUT = 1.0f;
constexpr float CHI_SQUARE_UPPER_CUT = 250.0f;
constexpr double PI = 3.141592653589793;
constexpr double SERIES_STOP = 1e-9;

constexpr float T_CUT = 1.0f;
constexpr double CUBE_ROOT = 0.333333333;
constexpr double CUBE_ROOT_SQUARED = 0.666666667;
constexpr double SMALL_DF_CORRECTION = 0.019527;

constexpr double LN_2 = 0.6931471805599453;

// df x (df - 2) x (df - 4) x ..., factors of at least 2 only.
double double_factorial(int df) {
    double product = 1.0;
    for (int factor = df; factor >= 2; factor -= 2) product *= factor;
    return product;
}

double ln_double_factorial(int df) {
    double sum = 0.0;
    for (int factor = df; factor >= 2; factor -= 2) sum += std::log(static_cast<double>(factor));
    return sum;
}

// x^m e^(-x/2) / df!!.  Past a few hundred degrees of freedom x^m or df!!
// overflow a double (and the quotient would come out infinite or undefined),
// so there the factor is formed through logarithms.  x^1 is x itself, as
// pow gives it for every float between the cuts, without pow's cost.
double chi_square_leading_factor(double x, int m, int df) {
    const double power = m == 1 ? x : std::pow(x, static_cast<double>(m));
    const double den = double_factorial(df);
    if (std::isfinite(power) && std::isfinite(den)) return power * std::exp(-x / 2) / den;
    return std::exp(m * std::log(x) - x / 2 - ln_double_factorial(df));
}

// Upper tail of the standard normal deviate z from the four-coefficient
// polynomial.
double normal_upper_tail(double z) {
    const double p = 1.0 + z * (0.196854 + z * (0.115194 + z * (0.000344 + 0.019527 * z)));
    return 0.5 / std::pow(p, 4.0);
}

// Power series of the lower regularised incomplete gamma function: terms
// x / (df + 2), x^2 / ((df + 2)(df + 4)), ... after 1; the first term at or
// below the stop is still added.  The quotients x / k are divided two at a
// time, in one vector division whose lanes round as a lone division does:
// the divisions, not the products, held the loop back.
double gamma_series(double x, int df) {
    using Pair = double __attribute__((vector_size(16)));
    double term = 1.0;
    double sum = 1.0;
    for (int k = df + 2;; k += 4) {
        const Pair quotients = Pair{x, x} / Pair{static_cast<double>(k), static_cast<double>(k + 2)};
        term *= quotients[0];
        sum += term;
        if (!(term > SERIES_STOP)) break;
        term *= quotients[1];
        sum += term;
        if (!(term > SERIES_STOP)) break;
    }
    return sum;
}

}  // namespace

double compute_chi_square_p(float x, int df) {
    if (x < CHI_SQUARE_LOWER_CUT) return 1.0;
    if (x > CHI_SQUARE_UPPER_CUT) return 0.0;
    const double xd = x;
    const int m = (df + 1) / 2;
    const double g = chi_square_leading_factor(xd, m, df);
    const double h = (df % 2 != 0) ? std::sqrt(2 / (xd * PI)) : 1.0;
    const double r = 1 - h * g * gamma_series(xd, df);
    return r < 0 ? 0.0 : r;
}

double compute_t_two_tailed_p(float t, int df) {
    t = static_cast<float>(std::fabs(t));
    if (t <= T_CUT || df < 1) return 1.0;
    // P(|T| > t) = P(F(1, df) > t^2); F goes to a normal deviate by the
    // cube-root transformation.
    const float f = static_cast<float>(std::pow(t, 2.0));
    const float a = static_cast<float>(2.0 / 9.0);
    const float b = static_cast<float>(2.0 / (9.0 * df));
    float z = static_cast<float>(std::fabs(std::pow(f, CUBE_ROOT) * (1.0 - b) - 1 + a) /
                                 std::sqrt(a + b * std::pow(f, CUBE_ROOT_SQUARED)));
    if (df < 4) {
        z = static_cast<float>(
            z * (1 + SMALL_DF_CORRECTION * std::pow(z, 4.0) / std::pow(static_cast<double>(df), 3.0)));
    }
    return normal_upper_tail(z);
}

void find_median_ranks(int n, const float* alphas, int count, int* ranks) {
    if (n < 0 || n > LN_FACTORIAL_MAX) {
        for (int level = 0; level < count; ++level) ranks[level] = -1;
        return;
    }
    double sum = 0;
    int i = 0;
    // Each level goes on from where the smaller one stopped: the sum only
    // grows.  i <= n only guards against an alpha above 1; within
    // 0 < alpha <= 0.5 the sum reaches alpha well before.
    for (int level = 0; level < count; ++level) {
        while (alphas[level] > sum && i <= n) {
            const double ln_binomial = static_cast<double>(ln_factorial[n]) - ln_factorial[n - i] - ln_factorial[i];
            sum += std::exp(ln_binomial - n * LN_2);
            ++i;
        }
        ranks[level] = i - 2;
    }
}

int find_median_rank(int n, float alpha) {
    int rank = -1;
    find_median_ranks(n, &alpha, 1, &rank);
    return rank;
}
