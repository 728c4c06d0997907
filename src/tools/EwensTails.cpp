#include "tools/EwensTails.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using Complex = std::complex<double>;
constexpr double Pi = std::numbers::pi;
constexpr double MinusInfinity = -std::numeric_limits<double>::infinity();

// ln(1 + u) with full relative precision for small u.
Complex log1pComplex(Complex u)
{
    const double x = u.real(), y = u.imag();
    return {0.5 * std::log1p(2 * x + x * x + y * y), std::atan2(y, 1 + x)};
}

// The tail of Stirling's series of ln Gamma(z), sum B_2k / (2k (2k - 1) z^(2k - 1)) for
// k = 1..8: below 1e-17 for |z| >= 15 and Re z >= 0.
Complex stirlingTail(Complex z)
{
    static constexpr double coefficients[] = {1.0 / 12,   -1.0 / 360,        1.0 / 1260, -1.0 / 1680,
                                              1.0 / 1188, -691.0 / 360360.0, 1.0 / 156,  -3617.0 / 122400.0};
    const Complex inverse = 1.0 / z, inverseSquared = inverse * inverse;
    Complex sum = 0, power = inverse;
    for (double c : coefficients) {
        sum += c * power;
        power *= inverseSquared;
    }
    return sum;
}

// ln Gamma(z) for Re z >= 0, z != 0 (a branch of it: only its exponential is used), moved up
// to |z| >= 15 by Gamma(z) = Gamma(z + 1) / z.
Complex logGamma(Complex z)
{
    Complex shifted = 0;
    while (std::abs(z) < 15) {
        shifted += std::log(z);
        z += 1.0;
    }
    return (z - 0.5) * std::log(z) - z + 0.5 * std::log(2 * Pi) + stirlingTail(z) - shifted;
}

// ln Gamma(N + a) - ln Gamma(N + b) for a large N, without the rounding of the two large
// logarithms (about N ln N each): Stirling's series of both, with ln(N + a) = ln N + ln(1 + a/N).
Complex logGammaDifference(double N, Complex a, Complex b)
{
    const Complex za = N + a, zb = N + b;
    if (N < 15 || std::abs(za) < 15 || std::abs(zb) < 15)
        return logGamma(za) - logGamma(zb);
    const Complex la = log1pComplex(a / N), lb = log1pComplex(b / N);
    return (a - b) * std::log(N) + (za - 0.5) * la - (zb - 0.5) * lb - (a - b) + stirlingTail(za) -
           stirlingTail(zb);
}

// ln prod_{j=0}^{k-1} (x + j) for Re x >= 0, x != 0. Where |x| is the larger, Stirling's series
// around x keeps the terms of the size k ln x instead of the two large logarithms.
Complex logRising(Complex x, int64_t k)
{
    const double K = static_cast<double>(k);
    if (k == 0)
        return 0;
    if (std::abs(x) < std::max(K, 15.0))
        return logGamma(x + K) - logGamma(x);
    return (x + K - 0.5) * log1pComplex(K / x) + K * std::log(x) - K + stirlingTail(x + K) - stirlingTail(x);
}

// ln E[z^K] = ln prod_{j=0}^{n-1} (theta z + j) / (theta + j), as ratios of Gamma functions whose
// arguments keep Re >= 0: the factors with Re(theta z + j) < 0 are written as
// (-1)^m prod (u - j) = (-1)^m Gamma(u + 1) / Gamma(u - m + 1) with u = -theta z.
// -infinity (real part) where a factor is 0.
Complex logGeneratingFunction(int64_t n, double theta, Complex z)
{
    const double N = static_cast<double>(n);
    const Complex w = theta * z;
    const Complex front = logGamma(theta);  // ln Gamma(theta) of the denominator's ratio
    const int64_t m = w.real() >= 0 ? 0 : std::min<int64_t>(n, static_cast<int64_t>(std::ceil(-w.real())));
    const double M = static_cast<double>(m);
    const Complex u = -w;
    if (m < n && std::abs(w + M) == 0)
        return {MinusInfinity, 0};
    if (std::abs(w) > N) {
        // theta z beyond n (the far upper tail of small samples): both products on their own.
        const Complex negative = m > 0 ? Complex(0, Pi * static_cast<double>(m % 2)) + logRising(u + (1.0 - M), m) : 0.0;
        return negative + logRising(w + M, n - m) - logGamma(N + theta) + front;
    }
    if (m == 0)
        return logGammaDifference(N, w, theta) - logGamma(w) + front;
    const Complex reflected = Complex(0, Pi * static_cast<double>(m % 2)) + logGamma(u + 1.0) - logGamma(u + (1.0 - M));
    if (m == n)
        return reflected - logGamma(N + theta) + front;
    return reflected + logGammaDifference(N, w, theta) - logGamma(w + M) + front;
}

// The digamma function for x > 0.
double digamma(double x)
{
    double shifted = 0;
    while (x < 10) {
        shifted += 1 / x;
        x += 1;
    }
    const double i2 = 1 / (x * x);
    return std::log(x) - 0.5 / x - i2 * (1.0 / 12 - i2 * (1.0 / 120 - i2 * (1.0 / 252 - i2 * (1.0 / 240 - i2 / 132)))) -
           shifted;
}

// ln of the tail sum of the coefficients, P(K <= k0 - 1) (lower) or P(K >= k0) (upper), as the
// integral over |z| = e^s of E[z^K] z^-(k0-1) / (1 - z), resp. E[z^K] z^-k0 / (1 - 1/z).
struct TailIntegral {
    int64_t n, k0;
    double theta;
    bool lower;

    // ln of the integrand at z = e^(s + i phi), with the phase of z^-k given as an integer
    // multiple of 2 pi / points so that it stays exact for large k.
    Complex integrand(double s, double phi, double phaseOfPower) const
    {
        const double r = std::exp(s);
        const Complex z = std::polar(r, phi);
        const double half = std::sin(phi / 2);
        Complex denominator;
        if (lower)  // 1 - z
            denominator = {-std::expm1(s) + 2 * r * half * half, -r * std::sin(phi)};
        else {  // 1 - 1/z
            const double inverse = std::exp(-s);
            denominator = {-std::expm1(-s) + 2 * inverse * half * half, inverse * std::sin(phi)};
        }
        const double power = static_cast<double>(lower ? k0 - 1 : k0);
        return logGeneratingFunction(n, theta, z) - Complex(power * s, phaseOfPower) - std::log(denominator);
    }
    double onRealAxis(double s) const { return integrand(s, 0, 0).real(); }
};

}  // namespace

EwensLogTails EwensTailsByRecurrence(int64_t n, int64_t k0, double theta)
{
    // The sequences are added one by one, the j-th a new haplotype with probability
    // theta / (theta + j - 1), keeping P(K = k) for k below k0 and the mass at or above it:
    // every term is a sum of positive products, so both tails keep their relative precision
    // however small they are. The vector is rescaled when its largest entry grows small, the
    // factor kept in `logScale`.
    EwensLogTails result;
    if (k0 <= 0 || n <= 0) {
        result.Below = MinusInfinity;
        return result;
    }
    const size_t k = static_cast<size_t>(k0);
    std::vector<long double> below(k, 0.0L);
    below[0] = 1;
    long double atLeast = 0;
    const long double th = theta;
    constexpr long double rescaleBelow = 1e-1000L;
    constexpr long double rescaleFactor = 1e1000L;
    for (int64_t j = 1; j <= n; ++j) {
        const long double p = th / (th + static_cast<long double>(j - 1));
        const long double q = 1 - p;
        const size_t top = std::min<size_t>(static_cast<size_t>(j), k - 1);
        if (static_cast<size_t>(j) >= k)
            atLeast += below[k - 1] * p;
        for (size_t i = top; i >= 1; --i)
            below[i] = below[i] * q + below[i - 1] * p;
        below[0] *= q;
        if ((j & 63) == 0) {
            long double largest = atLeast;
            for (size_t i = 0; i <= top; ++i)
                largest = std::max(largest, below[i]);
            if (largest > 0 && largest < rescaleBelow) {
                for (size_t i = 0; i <= top; ++i)
                    below[i] *= rescaleFactor;
                atLeast *= rescaleFactor;
            }
        }
    }
    long double sumBelow = 0;
    for (long double v : below)
        sumBelow += v;
    const long double total = atLeast + sumBelow;
    result.AtLeast = atLeast > 0 ? static_cast<double>(std::log(atLeast) - std::log(total)) : MinusInfinity;
    result.Below = sumBelow > 0 ? static_cast<double>(std::log(sumBelow) - std::log(total)) : MinusInfinity;
    return result;
}

EwensLogTails EwensTailsByContour(int64_t n, int64_t k0, double theta)
{
    EwensLogTails result;
    if (k0 <= 1) {  // K >= 1 always
        result.Below = MinusInfinity;
        return result;
    }
    if (k0 > n) {
        result.AtLeast = MinusInfinity;
        return result;
    }
    // The tail away from the mean is the one that may be tiny; the other is 1 minus it.
    const double mean = theta * (digamma(theta + static_cast<double>(n)) - digamma(theta));
    const TailIntegral tail{n, k0, theta, static_cast<double>(k0 - 1) < mean};

    // The integrand on the real axis is convex in s = ln r; its minimum is the saddle point.
    double lo = tail.lower ? -60.0 : 1e-12, hi = tail.lower ? -1e-12 : std::log(1e12 * (static_cast<double>(n) / theta + 1));
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
    double fa = tail.onRealAxis(a), fb = tail.onRealAxis(b);
    for (int step = 0; step < 200 && hi - lo > 1e-10 * std::max(1.0, std::fabs(lo)); ++step) {
        if (fa < fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - golden * (hi - lo);
            fa = tail.onRealAxis(a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + golden * (hi - lo);
            fb = tail.onRealAxis(b);
        }
    }
    const double s = (lo + hi) / 2;
    const double peak = tail.onRealAxis(s);
    // The width of the peak in phi: sigma^2 = the second derivative in s.
    const double step = 1e-4 * std::max(1.0, std::fabs(s));
    const double curvature = std::max((tail.onRealAxis(s + step) - 2 * peak + tail.onRealAxis(s - step)) / (step * step), 1.0);
    const double estimate = peak - 0.5 * std::log(2 * Pi * curvature) - 5;  // ln of the tail, roughly, low
    // Points: the aliased terms of the trapezoidal rule are coefficients N away, damped by
    // r^N (lower) or r^-N (upper) against the tail; the lower tail's coefficients below index
    // 0 are none once N >= k0; and the peak needs a few dozen points across.
    const double aliasing = (41.5 - std::min(estimate, 0.0)) / std::fabs(s);
    double points = std::max({64.0 + 12 * std::sqrt(curvature), aliasing, tail.lower ? static_cast<double>(k0) : 0.0});
    points = std::min(points, static_cast<double>(1 << 23));
    const int64_t N = static_cast<int64_t>(std::ceil(points));
    const int64_t power = tail.lower ? k0 - 1 : k0;
    // The integrand at conjugate points is conjugate: the real parts of one half, twice.
    double sum = 0;
    for (int64_t l = 0; 2 * l <= N; ++l) {
        const double phi = 2 * Pi * static_cast<double>(l) / static_cast<double>(N);
        const int64_t turns = static_cast<int64_t>((static_cast<__int128>(power) * l) % N);
        const double phase = 2 * Pi * static_cast<double>(turns) / static_cast<double>(N);
        const Complex v = tail.integrand(s, phi, phase) - peak;
        if (!(v.real() > -745))
            continue;
        const double term = std::exp(v.real()) * std::cos(v.imag());
        sum += (l == 0 || 2 * l == N) ? term : 2 * term;
    }
    const double logTail = sum > 0 ? peak + std::log(sum / static_cast<double>(N)) : MinusInfinity;
    const double logOther = logTail == MinusInfinity ? 0.0 : std::log1p(-std::exp(std::min(logTail, 0.0)));
    if (tail.lower) {
        result.Below = logTail;
        result.AtLeast = logOther;
    } else {
        result.AtLeast = logTail;
        result.Below = logOther;
    }
    return result;
}

EwensLogTails EwensTails(int64_t n, int64_t k0, double theta)
{
    const double work = static_cast<double>(n) * static_cast<double>(std::min(n, k0));
    return work <= EwensRecurrenceWork ? EwensTailsByRecurrence(n, k0, theta) : EwensTailsByContour(n, k0, theta);
}
