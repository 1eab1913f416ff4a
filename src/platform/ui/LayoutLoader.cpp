// LayoutLoader: JSON to nodes and components, with every problem reported.
#include "platform/ui/LayoutLoader.h"

#include "platform/ui/Theme.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace Platform {

using nlohmann::json;

namespace {

// A named pair of anchor corners, given as fractions of the parent's box with y growing upwards,
// so "top" sits at y = 1. Where min and max agree on an axis the box has a fixed length there;
// where they differ it stretches with the parent.
struct Preset {
    const char* name;
    Vec2 min, max;
};

// The two last presets are easy to mix up: "middleStretch" spans the width at half height,
// "centerStretch" spans the height at half width. Merge and BuildNode both search this table by
// name, so a new preset needs only a row here.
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

// Members BuildNode accepts on a plain node. A key found neither here nor in pieceKeys is reported
// as unknown, so a newly supported member must be listed here as well as read there.
const std::set<std::string> nodeKeys{"name",  "active",   "anchors",    "anchorMin", "anchorMax",
                                     "pivot", "position", "size",       "offsetMin", "offsetMax",
                                     "scale", "rotation", "components", "children"};
// Members only a piece node takes; expanding the piece consumes them.
const std::set<std::string> pieceKeys{"piece", "text", "texts", "overrides"};

// An absent key leaves out as it was, so callers put the default into the variable before the
// call; a scale set to {1, 1} beforehand stays that way. A value that cannot be converted is
// reported under where and key, and loading goes on.
template <typename T>
void Read(const json& node, const char* key, T& out, LoadContext& context, const std::string& where) {
    if (!node.contains(key)) return;
    std::string problem;
    if (!ReadValue(node[key], out, problem)) context.Error(where + "." + key, problem);
}

// Fills in the shipped theme when the caller gave none. context.theme is a plain pointer, so
// themeHold keeps the object it points to for as long as the context exists. BuildNode calls this
// for each node, but after the first call the pointer is set.
void EnsureTheme(LoadContext& context) {
    if (context.theme) return;
    context.themeHold = Theme::Shipped();
    context.theme = context.themeHold.get();
}

// A piece's references are written relative to the piece; the window reads them relative to its
// root, so they gain the path of the node the piece becomes.
void Rebase(json& node, const std::string& prefix) {
    // An empty prefix means the piece became the window root, whose paths already start at the
    // right node.
    if (prefix.empty() || !node.is_object() || node.contains("piece"))
        return;  // a nested piece rebases itself
    // With the prefix "Panel/Play", "." becomes "Panel/Play" and "Icon" becomes "Panel/Play/Icon".
    // Empty texts and values of other kinds pass through untouched, so that field->read sees them
    // as written.
    auto rebased = [&](const json& path) {
        if (!path.is_string() || path.get_ref<const std::string&>().empty()) return path;
        const std::string& p = path.get_ref<const std::string&>();
        return json(p == "." ? prefix : prefix + "/" + p);
    };
    if (node.contains("components") && node["components"].is_array()) {
        for (json& c : node["components"]) {
            const ComponentType* type = c.is_object() && c.contains("type") && c["type"].is_string()
                                            ? ComponentRegistry::Instance().Find(c["type"].get<std::string>())
                                            : nullptr;
            // An unregistered type has no field table to tell references from plain texts. It is
            // passed over silently here because BuildNode reports it.
            if (!type) continue;
            for (auto& [key, value] : c.items()) {
                const auto* field = type->FindField(key);
                if (!field || !field->remap) continue;  // only references carry a remapper
                if (value.is_array()) {
                    for (json& item : value) item = rebased(item);
                } else {
                    value = rebased(value);
                }
            }
        }
    }
    if (node.contains("children") && node["children"].is_array()) {
        // Children get the same prefix, not one extended by their own name, because every path in
        // a piece starts at the piece's root and not at the node holding the reference.
        for (json& child : node["children"]) Rebase(child, prefix);
    }
}

// The piece's descendant at a path of child names ("" or "." is the node itself).
json* FindChildDescription(json& node, std::string_view path) {
    json* current = &node;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        json* next = nullptr;
        if (current->contains("children") && (*current)["children"].is_array()) {
            for (json& child : (*current)["children"]) {
                // The first child with the name wins. A child without a "name" member never
                // matches, not even a nested piece that would later be named after its piece, so a
                // path can only go through children named in the description.
                if (child.is_object() && child.value("name", json()) == part) {
                    next = &child;
                    break;
                }
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return current;
}

// Sets the text of a node description: its Label's, or its own "text" when it is a piece as well.
bool SetText(json& node, const json& text) {
    // A nested piece is still unexpanded here, so its label may not exist yet. The text is left as
    // a member, and ExpandPiece puts it on the label when BuildNode reaches that child.
    if (node.contains("piece")) {
        node["text"] = text;
        return true;
    }
    if (!node.contains("components") || !node["components"].is_array()) return false;
    for (json& c : node["components"]) {
        if (c.is_object() && c.value("type", json()) == "Label") {
            c["text"] = text;
            return true;
        }
    }
    return false;
}

// Puts a node's members over a piece's: layout members replace the piece's, components merge in by
// type (fields override, new types are appended), children are appended.
void Merge(json& base, const json& layout) {
    auto touches = [&](std::initializer_list<const char*> keys) {
        return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return layout.contains(k); });
    };
    auto erase = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys) base.erase(k);
    };
    // Members that stand for each other go together: anchors or anchorMin/Max, and position/size or
    // offsetMin/Max.
    if (touches({"anchors", "anchorMin", "anchorMax"})) {
        // Both spellings must go, because BuildNode reads "anchorMin" and "anchorMax" after the
        // preset: a pair left over from the piece would override the node's new "anchors".
        erase({"anchors", "anchorMin", "anchorMax"});
        // An axis the new anchors stretch fills them, as it would without the piece's size.
        Vec2 min{0.5f, 0.5f}, max{0.5f, 0.5f};
        // Conversion problems are dropped here, since BuildNode reads the same members from the
        // merged description and reports them then.
        std::string ignored;
        if (layout.contains("anchors")) {
            for (const auto& p : presets) {
                if (layout["anchors"] == p.name) min = p.min, max = p.max;
            }
        }
        if (layout.contains("anchorMin")) ReadValue(layout["anchorMin"], min, ignored);
        if (layout.contains("anchorMax")) ReadValue(layout["anchorMax"], max, ignored);
        // A piece of size [300, 80] placed with "topStretch" has anchors from x 0 to 1, so its
        // width becomes 0, meaning exactly as wide as the parent, while y is 1 at both ends and
        // the height stays 80. A node that brings its own "size" skips this.
        if (!layout.contains("size") && base.contains("size") && base["size"].is_array() &&
            base["size"].size() == 2) {
            if (min.x != max.x) base["size"][0] = 0;
            if (min.y != max.y) base["size"][1] = 0;
        }
    }
    if (touches({"offsetMin", "offsetMax"})) erase({"position", "size", "offsetMin", "offsetMax"});
    // BuildNode ignores position and size as soon as one offset is present, so offsets left from
    // the piece would hide the node's values.
    if (touches({"position", "size"})) erase({"offsetMin", "offsetMax"});

    for (const auto& [key, value] : layout.items()) {
        if (key == "components" && value.is_array() && base.contains(key) && base[key].is_array()) {
            json& own = base[key];
            for (const json& c : value) {
                // Matching is by type alone and takes the first hit in the piece's list. A piece's
                // Label with a colour and a text, merged with a Label that has only a text, keeps
                // its colour. Two entries of one type in the node's list both land on the same
                // component, even when the first of them was just appended.
                auto same = std::find_if(own.begin(), own.end(), [&](const json& o) {
                    return c.is_object() && o.is_object() && c.contains("type") &&
                           o.value("type", json()) == c["type"];
                });
                if (same == own.end()) {
                    own.push_back(c);
                } else {
                    for (const auto& [field, fieldValue] : c.items()) (*same)[field] = fieldValue;
                }
            }
        } else if (key == "children" && value.is_array() && base.contains(key) && base[key].is_array()) {
            for (const json& child : value) base[key].push_back(child);
        } else {
            base[key] = value;
        }
    }
}

// The node a piece node stands for: the piece with the node's members merged over it, its texts set
// and its overrides merged over the piece's children. A piece may itself be made from another piece;
// its references are rebased once, by the outermost.
json ExpandPiece(const json& layout, LoadContext& context, const std::string& where, bool rebase = true) {
    // Works on descriptions only and creates no nodes. The name is settled first, because the
    // error texts and the prefix for Rebase both need the path of the node.
    const json& pieceName = layout["piece"];
    std::string name = pieceName.is_string() ? pieceName.get<std::string>() : "Node";
    if (layout.contains("name") && layout["name"].is_string()) name = layout["name"].get<std::string>();
    const std::string at = where.empty() ? name : where + "/" + name;

    json result = json::object();
    const json* piece = nullptr;
    if (!pieceName.is_string()) {
        context.Error(at + ".piece", "expected a piece name");
    } else if (std::find(context.pieces.begin(), context.pieces.end(), pieceName.get<std::string>()) !=
               context.pieces.end()) {
        context.Error(at + ".piece", "piece \"" + pieceName.get<std::string>() + "\" contains itself");
    } else if (!(piece = context.theme->FindPiece(pieceName.get<std::string>()))) {
        context.Error(at + ".piece", "unknown piece \"" + pieceName.get<std::string>() + "\"");
    } else {
        // The name stays on the stack after this function returns, and BuildNode removes it once
        // the node's children are built. A piece that contains itself further down among its
        // children is therefore caught too, not only one made directly from itself.
        context.pieces.push_back(pieceName.get<std::string>());
        result = piece->contains("piece") ? ExpandPiece(*piece, context, where, false) : *piece;
        // The first segment of the path is the window root's name, which references leave out:
        // "Main/Panel/Play" gives the prefix "Panel/Play". Without a slash the piece is the root
        // itself and the prefix is empty.
        const auto slash = at.find('/');
        if (rebase) Rebase(result, slash == std::string::npos ? "" : at.substr(slash + 1));
    }

    // Merged after the rebase, so references among the node's own members are taken as written,
    // relative to the window root. The piece keys are removed first; BuildNode would otherwise
    // report them as members that need a "piece".
    json own = layout;
    for (const auto& key : pieceKeys) own.erase(key);
    Merge(result, own);
    result["name"] = name;  // a piece's node is named after the piece unless the node names it
    // With an unknown or self-containing piece the node is still built from its own members. The
    // problem has been reported, so the texts and overrides are not checked against children that
    // do not exist.
    if (!piece) return result;

    const std::string shown = "piece \"" + pieceName.get<std::string>() + "\"";
    json* text = FindChildDescription(result, "Text");
    if (!text) text = &result;  // a piece that is a label itself
    if (layout.contains("text") && !(text && SetText(*text, layout["text"]))) {
        context.Error(at + ".text", shown + " has no \"Text\" label");
    }
    // The order matters: "overrides" come after "texts" and win where both set the same label.
    // Both run after the merge, so their paths also reach children the node itself appended.
    for (const char* member : {"texts", "overrides"}) {
        if (!layout.contains(member)) continue;
        const json& list = layout[member];
        if (!list.is_object()) context.Error(at + "." + member, "expected {\"Child/Path\": ..., ...}");
        for (auto it = list.begin(); list.is_object() && it != list.end(); ++it) {
            const std::string field = at + "." + member + "." + it.key();
            json* child = FindChildDescription(result, it.key());
            if (!child) {
                context.Error(field, shown + " has no child \"" + it.key() + "\"");
            } else if (member == std::string_view("texts")) {
                if (!SetText(*child, *it))
                    context.Error(field, shown + " has no label at \"" + it.key() + "\"");
            } else if (!it->is_object()) {
                context.Error(field, "expected a node's members");
            } else {
                json partial = *it;
                // On an ordinary child "text" is no node member, so it goes to the Label and is
                // removed. On a nested piece it stays in and is merged, to be used when that piece
                // is expanded.
                if (partial.contains("text") && !child->contains("piece")) {
                    if (!SetText(*child, partial["text"])) context.Error(field + ".text", "no label there");
                    partial.erase("text");
                }
                partial.erase("name");  // the path names the child
                Merge(*child, partial);
            }
        }
    }
    return result;
}

// A component's fields with its "style" applied under them.
void ApplyStyle(const json& c, json& fields, const ComponentType& type, LoadContext& context,
                const std::string& where) {
    // The style goes in first and the component's own fields are written over it. A style field
    // the type lacks is reported and left out, so BuildNode does not report it again as unknown.
    // With a missing style the component still gets its own fields.
    fields = json::object();
    const json& styleName = c["style"];
    const json* style =
        styleName.is_string() ? context.theme->FindStyle(styleName.get<std::string>()) : nullptr;
    if (!styleName.is_string()) {
        context.Error(where + ".style", "expected a style name");
    } else if (!style) {
        context.Error(where + ".style", "unknown style \"" + styleName.get<std::string>() + "\"");
    } else {
        for (const auto& [key, value] : style->items()) {
            if (type.FindField(key)) {
                fields[key] = value;
            } else {
                context.Error(where + ".style", "style \"" + styleName.get<std::string>() + "\" sets \"" +
                                                    key + "\", which " + type.Name() + " has not");
            }
        }
    }
    for (const auto& [key, value] : c.items()) {
        // "style" is not a field of the binding table and would be reported as unknown if copied.
        if (key != "style") fields[key] = value;
    }
}

}  // namespace

std::optional<json> LayoutLoader::ReadJson(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path);
    if (!in) {
        errors.push_back(path + ": cannot be read");
        return std::nullopt;
    }
    // The last argument turns parse exceptions off; broken input then gives a discarded value,
    // which is tested below.
    json document = json::parse(in, nullptr, false);
    if (document.is_discarded()) {
        errors.push_back(path + ": not valid JSON");
        return std::nullopt;
    }
    return document;
}

// Gives null only for a description that is not an object. Other problems are reported while
// defaults stand in, so one bad field does not cost the rest of the tree. Children are built by
// recursion with this node's path as their where, which is how messages and rebased references get
// full paths.
std::unique_ptr<Node> LayoutLoader::BuildNode(const json& description, LoadContext& context,
                                              const std::string& where) {
    if (!description.is_object()) {
        context.Error(where, "expected a node object");
        return nullptr;
    }
    EnsureTheme(context);
    const Theme::Use use(context.theme);
    const std::size_t outerPieces = context.pieces.size();
    const json expanded = description.contains("piece") ? ExpandPiece(description, context, where) : json();
    // For a plain node expanded stays null, and layout refers to the caller's description without
    // copying it.
    const json& layout = expanded.is_null() ? description : expanded;
    std::string name = "Node";
    Read(layout, "name", name, context, where);
    const std::string at = where.empty() ? name : where + "/" + name;
    auto node = std::make_unique<Node>(name);
    // The first node built in a context becomes the root that references resolve against; nested
    // calls find it set and leave it alone.
    if (!context.windowRoot) context.windowRoot = node.get();

    for (const auto& [key, value] : layout.items()) {
        if (pieceKeys.contains(key) && key != "piece") {
            context.Error(at, "\"" + key + "\" needs a \"piece\"");
        } else if (!nodeKeys.contains(key) && key != "piece") {
            context.Error(at, "unknown node member \"" + key + "\"");
        }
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
    // Read after the preset, so one corner of a preset can be replaced by its own member.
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
        // The position is where the pivot sits relative to the anchors. Size [200, 100], pivot
        // [0.5, 1] and position [0, -20] give offsets from [-100, -120] to [100, -20]. On a
        // stretched axis the size is added to the anchored length: -40 with a centred pivot leaves
        // 20 free at each end.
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
            // A "type" that is not a text names no component (value() would throw on it).
            const std::string typeName = c.is_object() && c.contains("type") && c["type"].is_string()
                                             ? c["type"].get<std::string>()
                                             : "";
            const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
            if (!type) {
                context.Error(at + ".components[" + std::to_string(i) + "]",
                              typeName.empty() ? "component without \"type\""
                                               : "unknown component type \"" + typeName + "\"");
                continue;
            }
            Behaviour& component = node->AddComponent(type->Create());
            json styled;
            if (c.contains("style")) ApplyStyle(c, styled, *type, context, at + " " + typeName);
            const json& fields = c.contains("style") ? styled : c;
            for (const auto& [key, value] : fields.items()) {
                if (key == "type") continue;
                const auto* field = type->FindField(key);
                if (!field) {
                    context.Error(at + " " + typeName + "." + key, "unknown field");
                    continue;
                }
                field->read(component, value, context, at + " " + typeName + "." + key);
            }
            // Tested against the styled fields, so a style may supply a required one.
            for (const auto& field : type->Fields()) {
                if (field.need == Need::Required && !fields.contains(field.name)) {
                    context.Error(at + " " + typeName + "." + field.name, "missing");
                }
            }
        }
    }
    if (layout.contains("children")) {
        const json& list = layout["children"];
        if (!list.is_array()) context.Error(at + ".children", "expected a list");
        for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
            // The child joins its parent only when its whole subtree has been read, so the
            // lifecycle pass in AddChild meets components whose fields are set. A child that could
            // not be built is left out and its siblings still follow.
            if (auto child = BuildNode(list[i], context, at)) node->AddChild(std::move(child));
        }
    }
    // Drops the piece names this node's expansion pushed. Without this, a second sibling made from
    // the same piece would be reported as containing itself.
    context.pieces.resize(outerPieces);
    return node;
}

LoadedWindow LayoutLoader::ParseWindow(const json& document, const std::string& file, const Theme* theme) {
    LoadedWindow result;
    LoadContext context;
    context.theme = theme;
    context.file = file;
    // Points into result, so everything that reports through the context, including the deferred
    // resolvers, has to run before this function ends.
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
    // Copied because the caller's document is const and the name is replaced. ExpandPiece prefers
    // a node's own name, so the id also holds when the root is a piece.
    json root = document["root"];
    if (root.is_object()) root["name"] = result.id;  // a window's root carries the window's id
    result.root = BuildNode(root, context, "");
    if (!result.root) return result;
    // References may point anywhere in the window, also at nodes read after them.
    for (auto& resolve : context.deferred) resolve();
    return result;
}

LoadedWindow LayoutLoader::LoadWindowFile(const std::string& path, const Theme* theme) {
    LoadedWindow result;
    auto document = ReadJson(path, result.errors);
    // On success ReadJson has added no errors, so nothing is lost when ParseWindow returns a
    // result with a list of its own.
    if (!document) return result;
    return ParseWindow(*document, path, theme);
}

}  // namespace Platform
