// RateLimit: token buckets by key. Each key may do `burst` things at once and earns one more every
// `refill` milliseconds, up to `burst` again. Times are the caller's (milliseconds of a steady
// clock), so the buckets need no clock of their own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace Server {

template <typename Key>
class RateLimit {
  public:
    RateLimit(int burst, std::int64_t refillMillis) : burst(burst), refill(refillMillis) {}

    // Nothing when key may go ahead now, else the milliseconds until it may.
    std::optional<std::int64_t> WaitFor(const Key& key, std::int64_t now) const {
        const auto found = buckets.find(key);
        if (found == buckets.end()) return std::nullopt;
        const double tokens = Tokens(found->second, now);
        if (tokens >= 1) return std::nullopt;
        return std::max<std::int64_t>(
            1, static_cast<std::int64_t>(std::ceil((1 - tokens) * static_cast<double>(refill))));
    }

    // Uses up one token of key (it may go below none when taken without asking first).
    void Take(const Key& key, std::int64_t now) {
        if (buckets.size() >= kPruneAt) Prune(now);
        auto [bucket, added] = buckets.try_emplace(key, Bucket{static_cast<double>(burst), now});
        bucket->second = {Tokens(bucket->second, now) - 1, now};
    }

    void Forget(const Key& key) { buckets.erase(key); }

  private:
    struct Bucket {
        double tokens;
        std::int64_t at;
    };
    static constexpr std::size_t kPruneAt = 4096;

    double Tokens(const Bucket& bucket, std::int64_t now) const {
        const double earned = static_cast<double>(now - bucket.at) / static_cast<double>(refill);
        return std::min(static_cast<double>(burst), bucket.tokens + std::max(0.0, earned));
    }
    // A full bucket is the same as none.
    void Prune(std::int64_t now) {
        std::erase_if(buckets, [&](const auto& entry) { return Tokens(entry.second, now) >= burst; });
    }

    int burst;
    std::int64_t refill;
    std::map<Key, Bucket> buckets;
};

}  // namespace Server
