/*
 * Keeps one JSON object of settings for the process, created on first use and never destroyed.
 * Files and single overrides write into the same object and the last write wins, so LoadDefaults
 * has to run before the overrides that should beat it. The typed reads check the JSON type first
 * and do not throw on a mismatch.
 */
#include "platform/core/Settings.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <fstream>

namespace Platform {

Settings& Settings::Instance() {
    static Settings* settings = new Settings();
    return *settings;
}

bool Settings::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Warning("Settings file missing: {}", path);
        return false;
    }
    // Parsing without exceptions: bad JSON gives a discarded value, which is not an object, so the
    // next check catches both cases.
    auto parsed = nlohmann::json::parse(in, nullptr, false);
    if (!parsed.is_object()) {
        Log::Error("Settings file is not a JSON object: {}", path);
        return false;
    }
    // Members are replaced whole; a nested object is not merged with the earlier one.
    for (auto& [key, value] : parsed.items()) values[key] = value;
    return true;
}

bool Settings::LoadDefaults() { return LoadFile(Paths::Asset("data/Settings.json")); }

void Settings::Set(const std::string& key, nlohmann::json value) { values[key] = std::move(value); }

bool Settings::Has(const std::string& key) const { return values.contains(key); }

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    return it != values.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::int64_t Settings::GetInt(const std::string& key, std::int64_t fallback) const {
    auto it = values.find(key);
    if (it == values.end() || !it->is_number()) return fallback;
    // A fraction is cut toward zero: 2.9 reads as 2.
    return it->is_number_float() ? static_cast<std::int64_t>(it->get<double>()) : it->get<std::int64_t>();
}

double Settings::GetFloat(const std::string& key, double fallback) const {
    auto it = values.find(key);
    return it != values.end() && it->is_number() ? it->get<double>() : fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    auto it = values.find(key);
    return it != values.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace Platform
