// LayoutLoader: JSON to nodes and components, with every problem reported.
#include "platform/ui/LayoutLoader.h"

#include <fstream>
#include <set>

namespace Platform {

using nlohmann::json;

namespace {

struct Preset {
    const char* name;
    Vec2 min, max;
};

constexpr Preset presets[] = {
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}},
    {"stretch", {0, 0}, {1, 1}},
    {"top", {0.5f, 1}, {0.5f, 1}},
    {"bottom", {0.5f, 0}, {0.5f, 0}},
    {"left", {0, 0.5f}, {0, 0.5f}},
    {"right", {1, 0.5f}, {1, 0.5f}},
    {"topLeft", {0, 1}, {0, 1}},
    {"topRight", {1, 1}, {1, 1}},
    {"bottomLeft", {0, 0}, {0, 0}},
    {"bottomRight", {1, 0}, {1, 0}},
    {"topStretch", {0, 1}, {1, 1}},
    {"bottomStretch", {0, 0}, {1, 0}},
    {"leftStretch", {0, 0}, {0, 1}},
    {"rightStretch", {1, 0}, {1, 1}},
    {"middleStretch", {0, 0.5f}, {1, 0.5f}},
    {"centerStretch", {0.5f, 0}, {0.5f, 1}},
};

const std::set<std::string> nodeKeys{"name",  "active",   "anchors",    "anchorMin", "anchorMax",
                                     "pivot", "position", "size",       "offsetMin", "offsetMax",
                                     "scale", "rotation", "components", "children"};

template <typename T>
void Read(const json& node, const char* key, T& out, LoadContext& context, const std::string& where) {
    if (!node.contains(key)) return;
    std::string problem;
    if (!ReadValue(node[key], out, problem)) context.Error(where + "." + key, problem);
}

}  // namespace

std::optional<json> LayoutLoader::ReadJson(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path);
    if (!in) {
        errors.push_back(path + ": cannot be read");
        return std::nullopt;
    }
    json document = json::parse(in, nullptr, false);
    if (document.is_discarded()) {
        errors.push_back(path + ": not valid JSON");
        return std::nullopt;
    }
    return document;
}

std::unique_ptr<Node> LayoutLoader::BuildNode(const json& layout, LoadContext& context,
                                              const std::string& where) {
    if (!layout.is_object()) {
        context.Error(where, "expected a node object");
        return nullptr;
    }
    std::string name = "Node";
    Read(layout, "name", name, context, where);
    const std::string at = where.empty() ? name : where + "/" + name;
    auto node = std::make_unique<Node>(name);
    if (!context.windowRoot) context.windowRoot = node.get();

    for (const auto& [key, value] : layout.items()) {
        if (!nodeKeys.contains(key)) context.Error(at, "unknown node member \"" + key + "\"");
    }
    bool active = true;
    Read(layout, "active", active, context, at);
    node->SetActive(active);

    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    if (layout.contains("anchors")) {
        const json& a = layout["anchors"];
        bool found = false;
        for (const auto& p : presets) {
            if (a == p.name) {
                anchorMin = p.min;
                anchorMax = p.max;
                found = true;
            }
        }
        if (!found) context.Error(at + ".anchors", "unknown anchor preset");
    }
    Read(layout, "anchorMin", anchorMin, context, at);
    Read(layout, "anchorMax", anchorMax, context, at);
    Vec2 pivot{0.5f, 0.5f};
    Read(layout, "pivot", pivot, context, at);
    node->SetAnchors(anchorMin, anchorMax);
    node->SetPivot(pivot);
    if (layout.contains("offsetMin") || layout.contains("offsetMax")) {
        Vec2 offsetMin, offsetMax;
        Read(layout, "offsetMin", offsetMin, context, at);
        Read(layout, "offsetMax", offsetMax, context, at);
        node->SetOffsets(offsetMin, offsetMax);
    } else {
        // A stretched axis fills its anchors by default; a fixed one is 100 wide.
        Vec2 size{anchorMin.x == anchorMax.x ? 100.0f : 0.0f, anchorMin.y == anchorMax.y ? 100.0f : 0.0f};
        Vec2 position;
        Read(layout, "size", size, context, at);
        Read(layout, "position", position, context, at);
        const Vec2 min = position - size * pivot;
        node->SetOffsets(min, min + size);
    }
    Vec2 scale{1, 1};
    float rotation = 0;
    Read(layout, "scale", scale, context, at);
    Read(layout, "rotation", rotation, context, at);
    node->SetScale(scale);
    node->SetRotation(rotation);

    if (layout.contains("components")) {
        const json& list = layout["components"];
        if (!list.is_array()) context.Error(at + ".components", "expected a list");
        for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
            const json& c = list[i];
            const std::string typeName = c.is_object() ? c.value("type", "") : "";
            const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
            if (!type) {
                context.Error(at + ".components[" + std::to_string(i) + "]",
                              typeName.empty() ? "component without \"type\""
                                               : "unknown component type \"" + typeName + "\"");
                continue;
            }
            Behaviour& component = node->AddComponent(type->Create());
            for (const auto& [key, value] : c.items()) {
                if (key == "type") continue;
                const auto* field = type->FindField(key);
                if (!field) {
                    context.Error(at + " " + typeName + "." + key, "unknown field");
                    continue;
                }
                field->read(component, value, context, at + " " + typeName + "." + key);
            }
            for (const auto& field : type->Fields()) {
                if (field.need == Need::Required && !c.contains(field.name)) {
                    context.Error(at + " " + typeName + "." + field.name, "missing");
                }
            }
        }
    }
    if (layout.contains("children")) {
        const json& list = layout["children"];
        if (!list.is_array()) context.Error(at + ".children", "expected a list");
        for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
            if (auto child = BuildNode(list[i], context, at)) node->AddChild(std::move(child));
        }
    }
    return node;
}

LoadedWindow LayoutLoader::ParseWindow(const json& document, const std::string& file) {
    LoadedWindow result;
    LoadContext context;
    context.file = file;
    context.errors = &result.errors;
    if (!document.is_object() || !document.contains("window") || !document["window"].is_string()) {
        result.errors.push_back(file + ": expected {\"window\": ID, \"root\": NODE}");
        return result;
    }
    result.id = document["window"].get<std::string>();
    context.window = result.id;
    if (!document.contains("root")) {
        context.Error("root", "missing");
        return result;
    }
    json root = document["root"];
    if (root.is_object()) root["name"] = result.id;  // a window's root carries the window's id
    result.root = BuildNode(root, context, "");
    if (!result.root) return result;
    // References may point anywhere in the window, also at nodes read after them.
    for (auto& resolve : context.deferred) resolve();
    return result;
}

LoadedWindow LayoutLoader::LoadWindowFile(const std::string& path) {
    LoadedWindow result;
    auto document = ReadJson(path, result.errors);
    if (!document) return result;
    return ParseWindow(*document, path);
}

}  // namespace Platform
