#pragma once
// The memory model behind the wrong-answer book: FSRS-5, the Free Spaced
// Repetition Scheduler, version 5, as plain functions without any state.
//
// Formulas and the 19 default weights follow the open-spaced-repetition
// project's FSRS-5 ("The Algorithm" in its fsrs4anki wiki) and its reference
// implementation fsrs-rs (src/model.rs and src/inference.rs of the FSRS-5
// releases, DEFAULT_PARAMETERS):
//   R(t,S)      = (1 + F·t/S)^C, C = -0.5, F = 19/81 (so R(S,S) = 0.9)
//   S0(G)       = w[G-1]
//   D0(G)       = w4 - e^(w5·(G-1)) + 1, clamped to [1,10]
//   D'(D,G)     = w7·D0(4) + (1-w7)·(D + ΔD·(10-D)/9), ΔD = -w6·(G-3), clamped
//   S'r         = S·(1 + e^w8·(11-D)·S^-w9·(e^(w10·(1-R)) - 1)·h·b)
//                 h = w15 for Hard, b = w16 for Easy, else 1
//   S'f         = min(S, w11·D^-w12·((S+1)^w13 - 1)·e^(w14·(1-R)))
//   S's (t = 0) = S·e^(w17·(G-3+w18))
//   I(r)        = S/F·(r^(1/C) - 1)   (= S for r = 0.9)
// Stability is kept within [0.01, 36500] days.

#include <array>

namespace Fsrs {

enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

using Weights = std::array<double, 19>;

// The published FSRS-5 default weights.
const Weights& DefaultWeights();

inline constexpr double Decay = -0.5;
inline constexpr double Factor = 19.0 / 81.0;
inline constexpr double DesiredRetention = 0.9;

struct Memory
{
    double Stability = 0; // days until recall falls to 90 %
    double Difficulty = 0; // 1 (easy) .. 10 (hard)
};

// Predicted recall after elapsedDays days at stability s (1 at t = 0).
double Retrievability(double elapsedDays, double stability);

double InitialStability(Grade g, const Weights& w = DefaultWeights());
double InitialDifficulty(Grade g, const Weights& w = DefaultWeights());
// Difficulty after a review, with linear damping and mean reversion towards D0(Easy).
double NextDifficulty(double difficulty, Grade g, const Weights& w = DefaultWeights());
// Stability after a recall (Hard, Good or Easy) at retrievability r.
double StabilityAfterSuccess(double stability, double difficulty, double r, Grade g, const Weights& w = DefaultWeights());
// Stability after a lapse at retrievability r; never above the old stability.
double StabilityAfterLapse(double stability, double difficulty, double r, const Weights& w = DefaultWeights());
// Stability after a second review on the same day.
double ShortTermStability(double stability, Grade g, const Weights& w = DefaultWeights());

// Days until recall falls to the desired retention (fractional).
double NextInterval(double stability, double desiredRetention = DesiredRetention);
// The same in whole days, at least one.
int ScheduledDays(double stability, double desiredRetention = DesiredRetention);

// The memory after one review: the first review (no memory yet, pass
// hasMemory false) starts it; a review on the same day (elapsedDays 0) uses
// the short-term formula, a later one the recall or lapse formula.
Memory Review(bool hasMemory, const Memory& before, int elapsedDays, Grade g, const Weights& w = DefaultWeights());

} // namespace Fsrs
