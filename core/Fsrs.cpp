/*
 * Implements the stateless FSRS-5 functions declared in the header; every result depends only on
 * the arguments and the weight array. Review ties them together: it seeds a new memory from the
 * initial formulas, or picks the short-term, lapse or success stability and then the next
 * difficulty. Callers store the returned Memory and pass it back with the elapsed days at the next
 * review.
 */
#include "Fsrs.h"

#include <algorithm>
#include <cmath>

namespace Fsrs {

namespace {
// Bounds for every stored stability; the upper one also caps ScheduledDays.
constexpr double kMinStability = 0.01;
constexpr double kMaxStability = 36500.0;

int value(Grade g) { return static_cast<int>(g); }
double clampDifficulty(double d) { return std::clamp(d, 1.0, 10.0); }
double clampStability(double s) { return std::clamp(s, kMinStability, kMaxStability); }
// Left unclamped so NextDifficulty can revert towards it; for Good: 7.1949 - e^1.069 + 1 ≈ 5.28.
double rawInitialDifficulty(Grade g, const Weights& w) { return w[4] - std::exp(w[5] * (value(g) - 1)) + 1; }
} // namespace

const Weights& DefaultWeights()
{
    static const Weights w = {0.40255, 1.18385, 3.173, 15.69105, 7.1949, 0.5345, 1.4604, 0.0046, 1.54575, 0.1192,
                              1.01925, 1.9395, 0.11, 0.29605, 2.2698, 0.2315, 2.9898, 0.51655, 0.6621};
    return w;
}

double Retrievability(double elapsedDays, double stability)
{
    // Negative elapsed days count as 0, giving R = 1; clamping keeps the divisor positive. At t =
    // S: (100/81)^-0.5 = 0.9.
    return std::pow(1.0 + Factor * std::max(0.0, elapsedDays) / clampStability(stability), Decay);
}

// Grades 1..4 index w[0..3]; Good starts at 3.173 days.
double InitialStability(Grade g, const Weights& w) { return clampStability(w[value(g) - 1]); }

double InitialDifficulty(Grade g, const Weights& w) { return clampDifficulty(rawInitialDifficulty(g, w)); }

double NextDifficulty(double difficulty, Grade g, const Weights& w)
{
    const double delta = -w[6] * (value(g) - 3);
    // The (10 - D)/9 factor shrinks increases as D nears 10; Again adds 2·w6 before damping.
    const double damped = difficulty + delta * (10.0 - difficulty) / 9.0;
    // The target of the reversion is D0(Easy) unclamped, as in the reference.
    return clampDifficulty(w[7] * rawInitialDifficulty(Grade::Easy, w) + (1.0 - w[7]) * damped);
}

double StabilityAfterSuccess(double stability, double difficulty, double r, Grade g, const Weights& w)
{
    const double hardPenalty = g == Grade::Hard ? w[15] : 1.0;
    const double easyBonus = g == Grade::Easy ? w[16] : 1.0;
    return stability
           * (1.0 + std::exp(w[8]) * (11.0 - difficulty) * std::pow(stability, -w[9]) * (std::exp(w[10] * (1.0 - r)) - 1.0)
                        * hardPenalty * easyBonus);
}

double StabilityAfterLapse(double stability, double difficulty, double r, const Weights& w)
{
    const double s = w[11] * std::pow(difficulty, -w[12]) * (std::pow(stability + 1.0, w[13]) - 1.0) * std::exp(w[14] * (1.0 - r));
    return std::min(s, stability);
}

double ShortTermStability(double stability, Grade g, const Weights& w)
{
    // Good multiplies stability by e^(0.51655·0.2315) ≈ 1.127.
    return stability * std::exp(w[17] * (value(g) - 3 + w[18]));
}

double NextInterval(double stability, double desiredRetention)
{
    // At 0.9, 0.9^-2 - 1 = 19/81 = Factor, so the interval equals the stability.
    return stability / Factor * (std::pow(desiredRetention, 1.0 / Decay) - 1.0);
}

int ScheduledDays(double stability, double desiredRetention)
{
    // S = 0.3 rounds to 0 and is raised to 1 day.
    const double days = std::round(NextInterval(stability, desiredRetention));
    return static_cast<int>(std::clamp(days, 1.0, kMaxStability));
}

Memory Review(bool hasMemory, const Memory& before, int elapsedDays, Grade g, const Weights& w)
{
    if (!hasMemory)
        return {InitialStability(g, w), InitialDifficulty(g, w)};
    double s = 0;
    // Zero or negative elapsed days both take the same-day formula.
    if (elapsedDays <= 0) {
        s = ShortTermStability(before.Stability, g, w);
    } else {
        const double r = Retrievability(elapsedDays, before.Stability);
        s = g == Grade::Again ? StabilityAfterLapse(before.Stability, before.Difficulty, r, w)
                              : StabilityAfterSuccess(before.Stability, before.Difficulty, r, g, w);
    }
    return {clampStability(s), NextDifficulty(before.Difficulty, g, w)};
}

} // namespace Fsrs
