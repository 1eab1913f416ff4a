// APIMessage: one request to the game server. Built and sent in one go; the reply reaches the callback
// on the main thread:  APIMessage(Messages::GameJoin, {{"game", id}}).Send([](const APIResponse& r) {...});
#pragma once

#include "net/APIResponse.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Quarvel::API {

class APIMessage {
  public:
    using Callback = std::function<void(const APIResponse&)>;

    // An empty envelope without an id, only for sending bare frames with Send(frame).
    APIMessage() = default;
    // Takes the next id. A null `data` counts as none: the envelope then has no "data" member. Safe on
    // any thread.
    explicit APIMessage(std::string endpoint);
    APIMessage(std::string endpoint, nlohmann::ordered_json data);

    // Enters `callback` in the connection's registry for the reply, then sends the envelope. Only
    // requests with a callback are kept: one sent without waits for nothing.
    void Send(Callback callback);
    // Sends the envelope as compact JSON.
    void Send();
    // Sends any text frame ("ping").
    void Send(const std::string& frame);

    std::int32_t Id() const { return id; }

    std::string endpoint;
    std::optional<nlohmann::ordered_json> data;
    nlohmann::ordered_json message;  // the envelope: "id", "type", then "data" if any
    Callback callback;

  private:
    std::int32_t id = 0;
};

}  // namespace Quarvel::API
