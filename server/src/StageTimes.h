// StageTimes: where the time of the game connections' traffic goes inside the server, stage by
// stage, for the load benchmark: an event waiting for the game thread, its handling, the rest of its
// turn, the hand-over of a turn's frames to a connection's I/O thread, a batch waiting behind the
// write before it, the TLS write itself, and all of them together; beside them, how late the I/O
// threads run what is due (which delays reading a request before any stage starts). Off unless
// asked for (--stage-times); recording is a few relaxed atomic additions, from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace Server {

class StageTimes {
  public:
    // InServer spans them all: from an event reaching the game thread's inbox to the end of the TLS
    // write of the frames it caused (the oldest event of a batch).
    // IoLag: how late an I/O thread ran a timer that was due.
    enum class Stage { Queue, Handle, Turn, ToIo, WriteWait, TlsWrite, InServer, IoLag };
    static constexpr std::size_t kStages = 8;

    void Add(Stage stage, std::int64_t nanoseconds);
    // One line: each stage's count, p50, p99 and max in microseconds since the last report; the
    // figures then start over.
    std::string TakeReport();

    // A histogram's bucket: four to every doubling, so a percentile is within a fifth of its value.
    static std::size_t Bucket(std::uint64_t nanoseconds);
    // The largest value a bucket holds.
    static std::uint64_t BucketTop(std::size_t bucket);

  private:
    static constexpr std::size_t kBuckets = 256;
    struct Histogram {
        std::array<std::atomic<std::uint64_t>, kBuckets> counts{};
        std::atomic<std::uint64_t> max{0};
    };
    std::array<Histogram, kStages> stages;
};

}  // namespace Server
