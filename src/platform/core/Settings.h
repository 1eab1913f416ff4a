// Settings: the build's settings (assets/data/Settings.json) with command-line overrides on top.
// Keys are camelCase names ("server", "caFile", "imagePort"). Read on the main thread; set at start.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Platform {

class Settings {
public:
    static Settings& Instance();

    // Reads a settings file; its members replace those already set. A missing or broken file is
    // logged and leaves the settings as they were. Returns whether the file was read.
    bool LoadFile(const std::string& path);
    // Reads assets/data/Settings.json from the asset folder.
    bool LoadDefaults();

    void Set(const std::string& key, nlohmann::json value);
    bool Has(const std::string& key) const;

    // Typed reads; a missing key or a value of another JSON type gives the fallback.
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    std::int64_t GetInt(const std::string& key, std::int64_t fallback = 0) const;
    double GetFloat(const std::string& key, double fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;

    const nlohmann::json& Values() const { return values; }

private:
    nlohmann::json values = nlohmann::json::object();
};

}  // namespace Platform
