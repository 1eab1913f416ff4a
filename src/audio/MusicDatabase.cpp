// MusicDatabase: reading and searching the shipped song table.
#include "audio/MusicDatabase.h"

#include "util/JsonRecord.h"

namespace Quarvel::Audio::Music {
namespace {

// Builds the song table from JSON and answers lookups by id or name with linear scans. FromJson
// fills songs and groups from two separate arrays, and each song also carries its own copy of its
// group, so the two are tied by group id alone. Lookups return pointers into the vectors, which
// stay valid only while those vectors are unchanged.
constexpr const char* kTable = "MusicDatabase";

SongGroup ReadGroup(const nlohmann::json& element) {
    SongGroup group;
    JsonRecord::Read(element, "id", group.id, kTable);
    JsonRecord::Read(element, "name", group.name, kTable);
    return group;
}

}  // namespace

MusicDatabase MusicDatabase::FromJson(const nlohmann::json& document) {
    MusicDatabase database;
    if (const auto* songs = JsonRecord::Array(document, "songs", kTable)) {
        for (const auto& element : *songs) {
            if (!JsonRecord::IsRecord(element, "songs", kTable)) continue;
            // A fresh Song for each record, so a missing member falls back to its default instead
            // of the previous record's value.
            Song song;
            JsonRecord::Read(element, "id", song.id, kTable);
            JsonRecord::Read(element, "name", song.name, kTable);
            JsonRecord::Read(element, "songName", song.songName, kTable);
            JsonRecord::Read(element, "songAuthor", song.songAuthor, kTable);
            JsonRecord::Read(element, "relativeVolume", song.relativeVolume, kTable);
            JsonRecord::Read(element, "clipPath", song.clipPath, kTable);
            // An absent or null group leaves song.group empty; such a song is in no group and is
            // reached only by id, by name or by a draw from the whole table.
            if (auto group = element.find("group"); group != element.end() && !group->is_null()) {
                if (JsonRecord::IsRecord(*group, "songs", kTable)) song.group = ReadGroup(*group);
            }
            database.songs.push_back(std::move(song));
        }
    }
    if (const auto* groups = JsonRecord::Array(document, "groups", kTable)) {
        for (const auto& element : *groups) {
            if (JsonRecord::IsRecord(element, "groups", kTable))
                database.groups.push_back(ReadGroup(element));
        }
    }
    return database;
}

// A record without an id keeps 0, so looking up 0 returns the first such song if the table has
// one.
const Song* MusicDatabase::GetSong(std::int32_t id) const {
    for (const auto& song : songs) {
        if (song.id == id) return &song;
    }
    return nullptr;
}

const Song* MusicDatabase::GetSong(const std::string& name) const {
    for (const auto& song : songs) {
        if (song.name == name) return &song;
    }
    return nullptr;
}

const SongGroup* MusicDatabase::GetGroup(std::int32_t id) const {
    for (const auto& group : groups) {
        if (group.id == id) return &group;
    }
    return nullptr;
}

const SongGroup* MusicDatabase::GetGroup(const std::string& name) const {
    for (const auto& group : groups) {
        if (group.name == name) return &group;
    }
    return nullptr;
}

}  // namespace Quarvel::Audio::Music
