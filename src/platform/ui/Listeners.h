// Listeners: callbacks added by code (click, value changed). A copied component starts with none:
// listeners usually capture the object that added them, which the copy does not belong to.
#pragma once

#include "platform/core/Log.h"

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Platform {

template <typename... Args>
class Listeners {
  public:
    using Callback = std::function<void(Args...)>;

    Listeners() = default;
    Listeners(const Listeners&) {}
    Listeners& operator=(const Listeners&) { return *this; }

    int Add(Callback callback) {
        entries.emplace_back(++lastId, std::move(callback));
        return lastId;
    }
    void Remove(int id) {
        std::erase_if(entries, [id](const auto& e) { return e.first == id; });
    }
    void RemoveAll() { entries.clear(); }
    std::size_t Count() const { return entries.size(); }

    // Calls each listener; a listener may add or remove listeners (that takes effect next time). A
    // throwing listener is logged and the others still run.
    void Invoke(Args... args) const {
        const auto snapshot = entries;
        for (const auto& [id, callback] : snapshot) {
            try {
                callback(args...);
            } catch (const std::exception& e) {
                Log::Error("Listener failed: {}", e.what());
            } catch (...) {
                Log::Error("Listener failed: unknown exception");
            }
        }
    }

  private:
    std::vector<std::pair<int, Callback>> entries;
    int lastId = 0;
};

}  // namespace Platform
