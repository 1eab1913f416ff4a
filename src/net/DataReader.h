// DataReader: typed reads of members of the server's JSON objects. Every screen reads replies and
// pushes through these, so a missing member or one of the wrong JSON type never throws: a wrong type
// is logged as a warning naming the member and then read as absent. Null counts as absent, quietly.
#pragma once

#include "net/APIResponse.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Quarvel::API {

class DataReader {
  public:
    using Json = nlohmann::ordered_json;

    // The envelope's "data" object, or an empty object when there is none.
    static const Json& Data(const APIResponse& response);

    // Integers accept whole JSON numbers within the type's range (5.0 reads as 5); a fraction, a number
    // out of range, a boolean or a string reads as absent.
    static std::optional<std::int32_t> Int32(const Json& object, const std::string& member);
    static std::optional<std::int64_t> Int64(const Json& object, const std::string& member);
    static std::optional<std::uint32_t> UInt32(const Json& object, const std::string& member);
    static std::optional<double> Double(const Json& object, const std::string& member);
    static std::optional<bool> Bool(const Json& object, const std::string& member);
    static std::optional<std::string> String(const Json& object, const std::string& member);

    static std::int32_t Int32(const Json& object, const std::string& member, std::int32_t fallback);
    static std::int64_t Int64(const Json& object, const std::string& member, std::int64_t fallback);
    static std::uint32_t UInt32(const Json& object, const std::string& member, std::uint32_t fallback);
    static double Double(const Json& object, const std::string& member, double fallback);
    static bool Bool(const Json& object, const std::string& member, bool fallback);
    static std::string String(const Json& object, const std::string& member, const std::string& fallback);

    // The member when it is an object (or an array); else nullptr. The pointer lives as long as `object`.
    static const Json* Object(const Json& object, const std::string& member);
    static const Json* Array(const Json& object, const std::string& member);

    // An integer flag such as "hasImage" or "correct": true for a non-zero integer. Anything else reads
    // as false, a JSON boolean too (the server sends these as numbers).
    static bool Flag(const Json& object, const std::string& member);
};

}  // namespace Quarvel::API
