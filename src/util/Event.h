// Event: a list of listeners raised together. Listeners may subscribe or unsubscribe (themselves or
// others) while the event is being raised; one removed during a raise is not called afterwards.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Quarvel {

template <typename... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    // Returns the id to unsubscribe with. The same function may be subscribed more than once.
    int Subscribe(Listener listener) {
        const int id = nextId++;
        listeners.push_back({id, std::make_shared<Entry>(Entry{std::move(listener), true})});
        return id;
    }

    void Unsubscribe(int id) {
        for (auto it = listeners.begin(); it != listeners.end(); ++it) {
            if (it->first == id) {
                it->second->alive = false;
                listeners.erase(it);
                return;
            }
        }
    }

    void Raise(Args... args) {
        const auto snapshot = listeners;  // listeners added during the raise wait for the next one
        for (const auto& [id, entry] : snapshot) {
            if (entry->alive) entry->listener(args...);
        }
    }

  private:
    struct Entry {
        Listener listener;
        bool alive;
    };
    std::vector<std::pair<int, std::shared_ptr<Entry>>> listeners;
    int nextId = 1;
};

}  // namespace Quarvel
