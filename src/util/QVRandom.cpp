// QVRandom: the shared random-number source.
#include "util/QVRandom.h"

#include <chrono>
#include <cmath>

namespace Quarvel {

QVRandom& QVRandom::Instance() {
    static auto* instance = new QVRandom();
    return *instance;
}

// Seeds from the clock on the first draw only, so a Seed call made before that takes its place.
std::mt19937_64& QVRandom::Generator() {
    if (!generator) {
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        generator.emplace(static_cast<std::uint64_t>(now));
    }
    return *generator;
}

double QVRandom::Unit() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(Generator());
}

// Draws one of 100 values, 0 to 99: 30 passes for 0 to 29, 0 never passes and 100 always does.
bool QVRandom::Percentage(int percentage) {
    return Number(0, 99) < percentage;
}

bool QVRandom::Percentage(double percentage) {
    return Unit() * 100.0 < percentage;
}

// Both ends can come up. An empty or reversed range returns min without a draw, as the
// distribution requires min <= max.
int QVRandom::Number(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max)(Generator());
}

float QVRandom::Number(float min, float max) {
    const float value = static_cast<float>((max - min) * Unit() + min);
    // Rounding to float may land on max itself; the range stays half-open.
    return (value >= max && max > min) ? std::nextafter(max, min) : value;
}

bool QVRandom::DiceRoll(int count) {
    return Number(0, count) == 0;
}

// Replaces the generator, so the same seed followed by the same calls repeats the same results.
void QVRandom::Seed(std::uint64_t seed) {
    generator.emplace(seed);
}

}  // namespace Quarvel
