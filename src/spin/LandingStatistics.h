// LandingStatistics: how evenly spins came to rest over the dial's sections, judged against a
// fair dial (every section equally likely) by Pearson's chi-square test. The fairness
// simulator and the history of played spins use the same judgement, so their figures compare.
//
// Thread contract: values and pure functions.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wirbelix {

struct LandingStatistics {
    std::vector<std::uint64_t> landings;  // spins that came to rest on each section
    std::uint64_t spins = 0;              // their sum
    double expected = 0.0;                // spins per section on a fair dial
    double chiSquare = 0.0;               // against a uniform landing
    int degreesOfFreedom = 0;             // sections - 1
    double pValue = 1.0;                  // 1 without spins
    double maxShareDeviation = 0.0;       // largest |share of a section - 1/sections|
};

// Judges the counts of each section (at least two sections for a test; with fewer, or without
// spins, the p-value is 1).
LandingStatistics JudgeLandings(std::span<const std::uint64_t> landings);

// Probability that a chi-square variable with df degrees of freedom is at least chiSquare
// (the regularised upper incomplete gamma function Q(df/2, chiSquare/2)).
double ChiSquarePValue(double chiSquare, int degreesOfFreedom);

}  // namespace wirbelix
