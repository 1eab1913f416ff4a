// Request: one request envelope that passed the router's checks, with typed reads of its "data"
// members. A read of a member that is missing or of another JSON type throws InvalidRequest, which
// the router answers with the error "request/invalid".
#pragma once

#include "Json.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Server {

class InvalidRequest : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Request {
  public:
    Request(std::int64_t id, std::string type, Json data);

    std::int64_t Id() const { return id; }
    const std::string& Type() const { return type; }
    const Json& Data() const { return data; }

    // A JSON string member.
    std::string String(std::string_view key) const;
    // A JSON integer member (no fraction) that fits a signed 64-bit integer.
    std::int64_t Integer(std::string_view key) const;

  private:
    const Json& Member(std::string_view key) const;

    std::int64_t id;
    std::string type;
    Json data;
};

}  // namespace Server
