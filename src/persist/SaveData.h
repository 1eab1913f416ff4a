// SaveData: the holder of one saved record of type T (derived from SaveDatabase): the generic
// key/value setters, and saving and loading the record's file. Main thread only.
#pragma once

#include "persist/SaveDataValue.h"
#include "persist/SaveFile.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

#include <optional>
#include <string>
#include <utility>

namespace Quarvel::SaveData {

template <typename T>
class SaveData {
  public:
    // The shared holder for T, created and loaded on first use.
    static SaveData& Instance();

    // The record; other parts read and change its fields directly.
    T database{};
    // The file's path, fixed at construction.
    std::string setPath;

    // The record in the app's data folder.
    SaveData() : setPath(Platform::DataFolder::File("savedata.qvd")) {}
    explicit SaveData(std::string path) : setPath(std::move(path)) {}
    virtual ~SaveData() = default;
    SaveData(const SaveData&) = delete;
    SaveData& operator=(const SaveData&) = delete;

    bool HasValue(const std::string& key) const { return Find(key) != nullptr; }
    // The first entry with that key.
    std::optional<SaveDataValue> GetValue(const std::string& key) const {
        const auto* entry = Find(key);
        return entry ? std::optional<SaveDataValue>(*entry) : std::nullopt;
    }

    // Each setter writes its own field of the first entry with key (appending an entry when there
    // is none), leaves the entry's other fields alone, and saves when save is true.
    void SetString(const std::string& key, const std::string& value, bool save) {
        Set(key, &SaveDataValue::s, value, save);
    }
    void SetBoolean(const std::string& key, bool value, bool save) {
        Set(key, &SaveDataValue::b, value, save);
    }
    void SetFloat(const std::string& key, float value, bool save) {
        Set(key, &SaveDataValue::f, value, save);
    }
    void SetNumber(const std::string& key, std::uint64_t value, bool save) {
        Set(key, &SaveDataValue::n, value, save);
    }
    void SetDateTime(const std::string& key, SaveDataValue::DateTime value, bool save) {
        Set(key, &SaveDataValue::dt, value, save);
    }

    // Writes the record to path (setPath when empty), replacing the file whole. False when the file
    // or a part of the record kept elsewhere could not be written (logged).
    bool Save(const std::string& path = "") {
        const std::string& target = path.empty() ? setPath : path;
        Platform::Log::Info("Saving SaveData... ({})", target);
        const bool keptAside = BeforeSave();
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        database.WriteJson(object);
        const bool written = SaveFile::Write(target, object);
        AfterSave(written);
        return written && keptAside;
    }

    // Reads the record from path (setPath when empty). A missing file gets the current record
    // written; a broken one is moved aside and the record starts over with new values; members the
    // file lacks or mistypes take new values. Temporary files of unfinished saves go first.
    void Load(const std::string& path = "") {
        const std::string& target = path.empty() ? setPath : path;
        Platform::Log::Info("Loading SaveData... ({})", target);
        Platform::AtomicFile::RemoveLeftovers(target);
        auto contents = SaveFile::Read(target);
        switch (contents.state) {
            case SaveFile::State::Missing:
                Save(target);
                return;
            case SaveFile::State::Broken:
                database = T{};
                if (contents.movedAside) Save(target);
                return;
            case SaveFile::State::Read: {
                T record{};
                record.ReadJson(SaveDataReader(contents.object, ""));
                database = std::move(record);
                AfterLoad(target);
                return;
            }
        }
    }

  protected:
    // Holders that keep part of the record outside the file (a credential) store it here, before
    // the file is written. False when that failed.
    virtual bool BeforeSave() { return true; }
    // Called once the file was written (or could not be).
    virtual void AfterSave(bool /*written*/) {}
    // Called after the record was read from the file at path.
    virtual void AfterLoad(const std::string&) {}

  private:
    // The first entry with key wins, whatever follows it.
    template <typename Self>
    static auto* FindIn(Self& self, const std::string& key) {
        for (auto& entry : self.database.values) {
            if (entry.key == key) return &entry;
        }
        return static_cast<decltype(&self.database.values.front())>(nullptr);
    }
    const SaveDataValue* Find(const std::string& key) const { return FindIn(*this, key); }
    SaveDataValue* Find(const std::string& key) { return FindIn(*this, key); }

    template <typename Field, typename Value>
    void Set(const std::string& key, Field SaveDataValue::*field, Value&& value, bool save) {
        SaveDataValue* entry = Find(key);
        if (!entry) {
            entry = &database.values.emplace_back();
            entry->key = key;
        }
        entry->*field = std::forward<Value>(value);
        if (save) Save();
    }
};

template <typename T>
SaveData<T>& SaveData<T>::Instance() {
    static SaveData* instance = [] {
        auto* created = new SaveData();
        created->Load();
        return created;
    }();
    return *instance;
}

}  // namespace Quarvel::SaveData
