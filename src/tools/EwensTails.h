#pragma once
// The two tails of the number of haplotypes K among n sequences under the Ewens sampling
// formula with parameter theta, P(K = k) = |s(n, k)| theta^k / (theta (theta + 1) ... (theta + n - 1)),
// as Fu's Fs needs them: P(K >= k0) and P(K < k0), each with its own relative precision
// however small it is, in logarithms.
//
// Two procedures, chosen by their cost:
//  - the recurrence over the n sequences (each a new haplotype with probability
//    theta / (theta + j - 1)), exact and of cost n * k0, taken while that stays below
//    EwensRecurrenceWork;
//  - beyond, the tail as a Cauchy integral of the closed-form generating function
//    E[z^K] = Gamma(theta z + n) Gamma(theta) / (Gamma(theta z) Gamma(theta + n)) on the circle
//    through its saddle point, summed by the trapezoidal rule (which converges geometrically for
//    such integrands; the number of points is chosen so that the aliased coefficients stay
//    below 1e-18 of the tail). Its cost grows with k0 and the expected number of haplotypes,
//    not with n: a frequency of two thousand million costs what a hundred does.
#include <cstdint>

struct EwensLogTails {
    double AtLeast = 0;  // ln P(K >= k0); -infinity when it is 0
    double Below = 0;    // ln P(K < k0)
};

constexpr double EwensRecurrenceWork = 1e6;

// Either procedure, by cost. k0 >= 1, n >= 1, theta > 0.
EwensLogTails EwensTails(int64_t n, int64_t k0, double theta);
// Each procedure on its own (the tests compare them).
EwensLogTails EwensTailsByRecurrence(int64_t n, int64_t k0, double theta);
EwensLogTails EwensTailsByContour(int64_t n, int64_t k0, double theta);
