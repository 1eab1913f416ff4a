// A save file through the save-file reader: whatever the file holds, reading never crashes or throws,
// and what was read, once saved, reads back to the same record (a save never changes what the next
// start sees).
#include "persist/PlayerDatabase.h"
#include "persist/SaveDataReader.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Saved(const PlayerDatabase& record) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    record.WriteJson(object);
    return object.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
}

PlayerDatabase Read(const nlohmann::ordered_json& object) {
    PlayerDatabase record;
    record.ReadJson(Quarvel::SaveData::SaveDataReader(object, ""));
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (!file.is_object()) return 0;  // the loader moves such a file aside
    const std::string first = Saved(Read(file));
    const auto reread = nlohmann::ordered_json::parse(first, nullptr, false);
    if (!reread.is_object()) {
        std::fprintf(stderr, "a save is not a JSON object:\n%s\n", first.c_str());
        std::abort();
    }
    const std::string second = Saved(Read(reread));
    if (second != first) {
        std::fprintf(stderr, "a save read back differently:\n%s\n---\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    return 0;
}
