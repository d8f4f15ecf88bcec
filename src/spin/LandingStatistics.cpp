#include "spin/LandingStatistics.h"

#include <algorithm>
#include <cmath>

namespace wirbelix {

namespace {

// ln Gamma-based regularised incomplete gamma functions: the series converges quickly for
// x < a + 1, the continued fraction (modified Lentz) elsewhere.
double LowerGammaSeries(double a, double x) {
    double term = 1.0 / a, sum = term;
    for (int n = 1; n < 100000; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-16) break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

double UpperGammaFraction(double a, double x) {
    constexpr double kTiny = 1e-300;
    double b = x + 1.0 - a, c = 1.0 / kTiny, d = 1.0 / b, h = d;
    for (int i = 1; i < 100000; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < 1e-16) break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

double ChiSquarePValue(double chiSquare, int degreesOfFreedom) {
    if (degreesOfFreedom <= 0 || !(chiSquare > 0.0)) return 1.0;
    const double a = degreesOfFreedom * 0.5, x = chiSquare * 0.5;
    if (x < a + 1.0) return std::clamp(1.0 - LowerGammaSeries(a, x), 0.0, 1.0);
    return std::clamp(UpperGammaFraction(a, x), 0.0, 1.0);
}

LandingStatistics JudgeLandings(std::span<const std::uint64_t> landings) {
    LandingStatistics r;
    r.landings.assign(landings.begin(), landings.end());
    for (std::uint64_t count : landings) r.spins += count;
    const std::size_t sections = landings.size();
    if (r.spins == 0 || sections < 2) return r;
    const double spins = static_cast<double>(r.spins);
    r.expected = spins / static_cast<double>(sections);
    for (std::uint64_t count : landings) {
        const double diff = static_cast<double>(count) - r.expected;
        r.chiSquare += diff * diff / r.expected;
        r.maxShareDeviation =
            std::max(r.maxShareDeviation, std::fabs(static_cast<double>(count) / spins - 1.0 / static_cast<double>(sections)));
    }
    r.degreesOfFreedom = static_cast<int>(sections) - 1;
    r.pValue = ChiSquarePValue(r.chiSquare, r.degreesOfFreedom);
    return r;
}

}  // namespace wirbelix
