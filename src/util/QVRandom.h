// QVRandom: the shared random-number source for percentage, range and dice draws.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace Quarvel {

class QVRandom {
  public:
    static QVRandom& Instance();

    // A whole number from 0 to 99 is drawn; true when it is below percentage (0 never, 100 always).
    bool Percentage(int percentage);
    // r in [0, 1) is drawn; true when r × 100 is below percentage.
    bool Percentage(double percentage);
    // From min to max, both inclusive. A max below min gives min.
    int Number(int min, int max);
    // From min inclusive to max exclusive; min when both are equal.
    float Number(float min, float max);
    // A whole number from 0 to count is drawn; true when it is 0 (a chance of 1 in count + 1).
    bool DiceRoll(int count);

    // Restarts the generator from a fixed seed, for reproducible runs.
    void Seed(std::uint64_t seed);

  private:
    std::mt19937_64& Generator();
    double Unit();  // [0, 1)

    std::optional<std::mt19937_64> generator;  // made on the first draw, seeded from the clock
};

}  // namespace Quarvel
