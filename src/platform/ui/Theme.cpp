// Theme: reading the theme file and checking its styles and pieces.
#include "platform/ui/Theme.h"

#include "platform/core/Paths.h"
#include "platform/ui/LayoutLoader.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace Platform {

using nlohmann::json;

namespace {

// Turns a JSON document into named colours, styles and pieces, collecting complaints instead of
// stopping at the first. ForFolder keeps one loaded theme per path until the file changes, and
// Check builds nodes from the styles and pieces through the layout loader to gather their errors.
// This pointer is the theme in use on the current thread; Use objects set it and put the old one
// back, so they must end in reverse order.
thread_local const Theme* current = nullptr;

}  // namespace

std::shared_ptr<const Theme> Theme::Parse(const json& document, const std::string& file) {
    auto theme = std::make_shared<Theme>();
    theme->file = file;
    auto& errors = theme->errors;
    // A document of the wrong shape still gives a theme, empty but for its errors, so callers need
    // no null check.
    if (!document.is_object()) {
        errors.push_back(file + ": expected {\"colors\": {...}, \"styles\": {...}, \"pieces\": {...}}");
        return theme;
    }
    // This pass only reports; a member of the wrong type is then skipped by the is_object tests in
    // the loops below, and the valid ones are still read.
    for (const auto& [key, value] : document.items()) {
        if (key != "colors" && key != "styles" && key != "pieces") {
            errors.push_back(file + ": unknown member \"" + key + "\"");
        } else if (!value.is_object()) {
            errors.push_back(file + ": " + key + ": expected an object of names");
        }
    }
    const json colors = document.value("colors", json::object());
    for (auto it = colors.begin(); colors.is_object() && it != colors.end(); ++it) {
        // A colour is written out; a name standing for another name would hide a typo until use.
        std::optional<Color> c = it->is_string() ? Color::FromHex(it->get<std::string>()) : std::nullopt;
        if (!c) {
            errors.push_back(file + ": colors." + it.key() +
                             ": expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            continue;
        }
        theme->colors.emplace_back(it.key(), *c);
    }
    const json styles = document.value("styles", json::object());
    for (auto it = styles.begin(); styles.is_object() && it != styles.end(); ++it) {
        // A style may not set its component's type or refer to another style, so styles do not
        // chain.
        if (!it->is_object() || it->contains("type") || it->contains("style")) {
            errors.push_back(file + ": styles." + it.key() + ": expected an object of component fields");
            continue;
        }
        theme->styles[it.key()] = *it;
    }
    const json pieces = document.value("pieces", json::object());
    for (auto it = pieces.begin(); pieces.is_object() && it != pieces.end(); ++it) {
        if (!it->is_object()) {
            errors.push_back(file + ": pieces." + it.key() + ": expected a node object");
            continue;
        }
        theme->pieces[it.key()] = *it;
    }
    return theme;
}

std::shared_ptr<const Theme> Theme::Load(const std::string& path) {
    std::vector<std::string> errors;
    auto document = LayoutLoader::ReadJson(path, errors);
    if (!document) {
        auto theme = std::make_shared<Theme>();
        theme->file = path;
        theme->errors = std::move(errors);
        return theme;
    }
    return Parse(*document, path);
}

std::shared_ptr<const Theme> Theme::ForFolder(const std::string& uiFolder) {
    struct Entry {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::shared_ptr<const Theme> theme;
    };
    static std::mutex mutex;
    static std::map<std::string, Entry> cache;

    const std::string path = uiFolder + "/Theme.json";
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    const auto size = error ? 0 : std::filesystem::file_size(path, error);
    // Held through Load as well, so two threads asking for the same changed file do not both parse
    // it.
    std::lock_guard lock(mutex);
    auto found = cache.find(path);
    // Time and size must both match, so a rewrite within the same time stamp is still noticed if
    // the length changed. Holders of the old theme keep it through their shared_ptr.
    if (!error && found != cache.end() && found->second.time == time && found->second.size == size) {
        return found->second.theme;
    }
    auto theme = Load(path);
    // Only a file whose time and size could be read is remembered; a missing one is tried again on
    // the next call.
    if (!error) cache[path] = Entry{time, size, theme};
    return theme;
}

std::shared_ptr<const Theme> Theme::Shipped() {
    return ForFolder(Paths::Asset("ui"));
}

std::optional<Color> Theme::FindColor(std::string_view name) const {
    for (const auto& [colorName, color] : colors) {
        if (colorName == name) return color;
    }
    return std::nullopt;
}

Color Theme::ColorOr(std::string_view name, Color fallback) const {
    return FindColor(name).value_or(fallback);
}

// The pointer leads into this theme's own data and is good only while the theme lives.
const json* Theme::FindStyle(std::string_view name) const {
    auto it = styles.find(name);
    return it == styles.end() ? nullptr : &*it;
}

const json* Theme::FindPiece(std::string_view name) const {
    auto it = pieces.find(name);
    return it == pieces.end() ? nullptr : &*it;
}

void Theme::Check(std::vector<std::string>& out) const {
    LoadContext context;
    context.file = file;
    context.window = "theme";
    context.theme = this;
    context.errors = &out;
    for (const auto& [name, style] : styles.items()) {
        const json node{{"name", "styles." + name}, {"components", {{{"type", "Label"}, {"style", name}}}}};
        context.windowRoot = nullptr;
        LayoutLoader::BuildNode(node, context, "");
    }
    for (const auto& [name, piece] : pieces.items()) {
        context.windowRoot = nullptr;
        // Without this, steps queued by earlier entries would run along with this piece's.
        context.deferred.clear();
        auto root = LayoutLoader::BuildNode(json{{"piece", name}}, context, "");
        for (auto& resolve : context.deferred) resolve();
    }
}

const Theme* Theme::Current() {
    return current;
}

// previous takes the old pointer before the body replaces it, so nested uses unwind to the outer
// theme. The theme is not owned and has to outlive this object.
Theme::Use::Use(const Theme* theme) : previous(current) {
    current = theme;
}

Theme::Use::~Use() {
    current = previous;
}

}  // namespace Platform
