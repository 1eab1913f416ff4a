// BusyMachine: spinning threads at the bench's own priority, so a figure can be taken while they take
// the cores from the program measured and its baseline alike, as other work on a shared machine
// would. BENCH_BUSY_THREADS sets how many (default: one per core; 0 skips the busy runs).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace Bench {

class BusyMachine {
  public:
    explicit BusyMachine(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i)
            spinners.emplace_back([this] {
                std::uint64_t spins = 0;
                while (!stop.load(std::memory_order_relaxed)) ++spins;
                sink += spins;
            });
    }
    ~BusyMachine() {
        stop = true;
        for (auto& spinner : spinners) spinner.join();
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

    static unsigned Threads() {
        if (const char* set = std::getenv("BENCH_BUSY_THREADS")) return static_cast<unsigned>(std::atoi(set));
        return std::max(1u, std::thread::hardware_concurrency());
    }

  private:
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> sink{0};
    std::vector<std::thread> spinners;
};

}  // namespace Bench
