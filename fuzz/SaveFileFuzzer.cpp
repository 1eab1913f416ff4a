// A save file through the save-file reader, in memory and on disk. Whatever the file holds:
// - reading never crashes or throws, and what was read, once saved, reads back to the same record
//   (a save never changes what the next start sees);
// - loading it leaves a whole save file behind, with no account token in the clear, and the token
//   that the file held in the clear is the one the record and the secret store have.
#include "persist/Player.h"
#include "persist/PlayerDatabase.h"
#include "persist/SaveDataReader.h"
#include "persist/SaveFile.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/MemorySecretStore.h"

#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s:\n%s\n", what, detail.c_str());
    std::abort();
}

void RoundTrip(const nlohmann::ordered_json& file) {
    const std::string first = Saved(Read(file));
    const auto reread = nlohmann::ordered_json::parse(first, nullptr, false);
    if (!reread.is_object()) Fail("a save is not a JSON object", first);
    const std::string second = Saved(Read(reread));
    if (second != first) Fail("a save read back differently", first + "\n---\n" + second);
}

// The token a file holds in the clear, as the loader would take it.
std::string ClearToken(const nlohmann::ordered_json& file) {
    if (!file.is_object() || !file.contains("online") || !file["online"].is_object()) return "";
    const auto& online = file["online"];
    if (!online.contains("token") || !online["token"].is_string()) return "";
    return online["token"].get<std::string>();
}

std::string folder;

void OnDisk(const std::uint8_t* data, std::size_t size, const nlohmann::ordered_json& file) {
    const std::string path = folder + "/savedata.qvd";
    if (!Platform::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return;
    auto secrets = std::make_shared<Platform::MemorySecretStore>();
    Platform::SecretStore::SetInstance(secrets);
    Player player(path);
    player.Load();
    const auto left = Quarvel::SaveData::SaveFile::Read(path);
    if (left.state != Quarvel::SaveData::SaveFile::State::Read) Fail("loading left no whole save file", path);
    if (!ClearToken(left.object).empty()) Fail("the token stays in the clear", left.object.dump());
    const std::string clear = ClearToken(file);
    if (!clear.empty() && (player.database.online.token != clear || secrets->Get(Player::tokenKey) != clear))
        Fail("the token in the clear was not kept", file.dump());
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove(entry.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::SetConsoleLevel(Platform::LogLevel::Error);
    // Memory-backed where the machine has it: a save syncs its file.
    char pattern[] = "/dev/shm/vorlo-fuzz-XXXXXX";
    char fallback[] = "/tmp/vorlo-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) made = mkdtemp(fallback);
    if (!made) return 0;
    folder = made;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (file.is_object()) RoundTrip(file);
    if (!folder.empty()) OnDisk(data, size, file);
    return 0;
}
