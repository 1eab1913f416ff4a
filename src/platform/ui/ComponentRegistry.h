// ComponentRegistry: component types by name, each with a binding table of the fields a layout file
// may set. Game code registers its own behaviours the same way as the engine's widgets:
//
//   ComponentRegistry::Instance().Register<MainMenuWindow>("MainMenuWindow")
//       .Field("gems", &MainMenuWindow::gems, Need::Required)   // WeakRef<Label>: a node path
//       .Field("fadeTime", &MainMenuWindow::fadeTime)            // float
//       .Enum("direction", &MainMenuWindow::direction, {{"top", Direction::Top}, ...});
//
// Field types: bool, int, float, double, std::string, Vec2 ([x, y]), Color ("#RRGGBB[AA]", a theme
// colour "@name" or [r, g, b, a]), Ease (name), LoopType, TimeMode, Padding, ColorGradient, nlohmann::json,
// vectors of strings and floats, WeakRef<Node> and WeakRef<Component> (a path relative to the window; a
// component reference needs that component on the node), and vectors of those. The registry also keeps
// references inside a cloned subtree pointing into the clone.
#pragma once

#include "platform/tween/Color.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/Vec2.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/CloneMap.h"
#include "platform/ui/ColorGradient.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace Platform {

enum class Need { Optional, Required };

class Theme;

// What the loader knows while it reads one window: where errors go and the references to resolve
// once the whole window exists.
struct LoadContext {
    std::string file;
    std::string window;
    Node* windowRoot = nullptr;
    std::vector<std::string>* errors = nullptr;
    std::vector<std::function<void()>> deferred;
    // Names "@colour", "style" and "piece" resolve against; the shipped theme when none is given.
    const Theme* theme = nullptr;
    std::shared_ptr<const Theme> themeHold;
    std::vector<std::string> pieces;  // the pieces being expanded, innermost last

    // "<file>: window <window>: <where>: <problem>"
    void Error(const std::string& where, const std::string& problem) const;
    // The node at a path relative to the window root, or an error naming the field.
    Node* Resolve(const std::string& path, const std::string& where) const;
};

template <typename T>
struct IsWeakRef : std::false_type {};
template <typename T>
struct IsWeakRef<WeakRef<T>> : std::true_type {
    using Target = T;
};

// Reading plain values from JSON; false leaves the field as it was and fills in the problem.
bool ReadValue(const nlohmann::json& j, bool& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, int& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, float& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, double& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, std::string& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, Vec2& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, Color& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, Ease& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, LoopType& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, TimeMode& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, Padding& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, ColorGradient& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, nlohmann::json& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, std::vector<std::string>& out, std::string& problem);
bool ReadValue(const nlohmann::json& j, std::vector<float>& out, std::string& problem);

class ComponentType {
  public:
    using Reader =
        std::function<void(Behaviour&, const nlohmann::json&, LoadContext&, const std::string& where)>;
    using Remapper = std::function<void(Behaviour&, const CloneMap&)>;
    struct FieldInfo {
        std::string name;
        Need need;
        Reader read;
        Remapper remap;  // empty for plain values
    };

    ComponentType(std::string name, std::type_index type, std::function<std::unique_ptr<Behaviour>()> create)
        : name(std::move(name)), type(type), create(std::move(create)) {}

    template <typename C, typename V>
    ComponentType& Field(std::string fieldName, V C::*member, Need need = Need::Optional);
    template <typename C, typename E>
    ComponentType& Enum(std::string fieldName, E C::*member, std::vector<std::pair<std::string, E>> names,
                        Need need = Need::Optional);

    const std::string& Name() const { return name; }
    std::type_index Type() const { return type; }
    std::unique_ptr<Behaviour> Create() const { return create(); }
    const std::vector<FieldInfo>& Fields() const { return fields; }
    const FieldInfo* FindField(std::string_view fieldName) const;

  private:
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;
};

class ComponentRegistry {
  public:
    // Created with the engine's own components registered.
    static ComponentRegistry& Instance();

    // Registers (or replaces) a type; add its fields on the returned entry.
    template <typename T>
    ComponentType& Register(std::string name) {
        return Add(
            ComponentType(std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); }));
    }
    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    // Points a cloned component's references at the clone's nodes and components.
    void Remap(Behaviour& copy, const CloneMap& map) const;

  private:
    ComponentType& Add(ComponentType type);
    std::vector<std::unique_ptr<ComponentType>> types;
};

// ---- Field templates

namespace Detail {

template <typename T>
void ResolveInto(WeakRef<T>& out, LoadContext& context, const std::string& path, const std::string& where,
                 const std::string& typeName) {
    Node* node = context.Resolve(path, where);
    if (!node) return;
    if constexpr (std::is_same_v<T, Node>) {
        out = node;
    } else {
        T* component = node->GetComponent<T>();
        if (!component) {
            context.Error(where, "node \"" + path + "\" has no " + typeName);
            return;
        }
        out = component;
    }
}

template <typename T>
void RemapOne(WeakRef<T>& ref, const CloneMap& map) {
    T* current = ref.Get();
    if (!current) return;
    if constexpr (std::is_same_v<T, Node>) {
        if (Node* mapped = map.Map(current)) ref = mapped;
    } else {
        if (auto* mapped = dynamic_cast<T*>(map.Map(static_cast<const Behaviour*>(current)))) ref = mapped;
    }
}

template <typename T>
std::string TypeName() {
    if constexpr (std::is_same_v<T, Node>) {
        return "node";
    } else {
        const ComponentType* type = ComponentRegistry::Instance().Find(std::type_index(typeid(T)));
        return type ? type->Name() : "component of the wanted type";
    }
}

template <typename T>
struct IsRefVector : std::false_type {};
template <typename T>
struct IsRefVector<std::vector<WeakRef<T>>> : std::true_type {
    using Target = T;
};

}  // namespace Detail

template <typename C, typename V>
ComponentType& ComponentType::Field(std::string fieldName, V C::*member, Need need) {
    FieldInfo info{fieldName, need, nullptr, nullptr};
    if constexpr (IsWeakRef<V>::value) {
        using T = typename IsWeakRef<V>::Target;
        info.read = [member](Behaviour& b, const nlohmann::json& j, LoadContext& context,
                             const std::string& where) {
            if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
            if (!j.is_string()) {
                context.Error(where, "expected a node path");
                return;
            }
            WeakRef<Behaviour> owner(&b);
            const std::string path = j.get<std::string>();
            context.deferred.push_back([owner, member, path, where, &context] {
                if (auto* self = dynamic_cast<C*>(owner.Get())) {
                    Detail::ResolveInto(self->*member, context, path, where, Detail::TypeName<T>());
                }
            });
        };
        info.remap = [member](Behaviour& b, const CloneMap& map) {
            if (auto* self = dynamic_cast<C*>(&b)) Detail::RemapOne(self->*member, map);
        };
    } else if constexpr (Detail::IsRefVector<V>::value) {
        using T = typename Detail::IsRefVector<V>::Target;
        info.read = [member](Behaviour& b, const nlohmann::json& j, LoadContext& context,
                             const std::string& where) {
            if (!j.is_array()) {
                context.Error(where, "expected a list of node paths");
                return;
            }
            WeakRef<Behaviour> owner(&b);
            for (std::size_t i = 0; i < j.size(); ++i) {
                if (!j[i].is_string()) {
                    context.Error(where + "[" + std::to_string(i) + "]", "expected a node path");
                    continue;
                }
                const std::string path = j[i].get<std::string>();
                const std::string at = where + "[" + std::to_string(i) + "]";
                context.deferred.push_back([owner, member, path, at, &context] {
                    auto* self = dynamic_cast<C*>(owner.Get());
                    if (!self) return;
                    WeakRef<T> ref;
                    Detail::ResolveInto(ref, context, path, at, Detail::TypeName<T>());
                    (self->*member).push_back(ref);
                });
            }
        };
        info.remap = [member](Behaviour& b, const CloneMap& map) {
            if (auto* self = dynamic_cast<C*>(&b)) {
                for (auto& ref : self->*member) Detail::RemapOne(ref, map);
            }
        };
    } else {
        info.read = [member](Behaviour& b, const nlohmann::json& j, LoadContext& context,
                             const std::string& where) {
            auto* self = dynamic_cast<C*>(&b);
            if (!self) return;
            std::string problem;
            if (!ReadValue(j, self->*member, problem)) context.Error(where, problem);
        };
    }
    fields.push_back(std::move(info));
    return *this;
}

template <typename C, typename E>
ComponentType& ComponentType::Enum(std::string fieldName, E C::*member,
                                   std::vector<std::pair<std::string, E>> names, Need need) {
    FieldInfo info{fieldName, need, nullptr, nullptr};
    info.read = [member, names](Behaviour& b, const nlohmann::json& j, LoadContext& context,
                                const std::string& where) {
        auto* self = dynamic_cast<C*>(&b);
        if (!self) return;
        if (j.is_string()) {
            for (const auto& [text, value] : names) {
                if (text == j.get<std::string>()) {
                    self->*member = value;
                    return;
                }
            }
        }
        std::string allowed;
        for (const auto& [text, value] : names) allowed += (allowed.empty() ? "" : ", ") + text;
        context.Error(where, "expected one of " + allowed);
    };
    fields.push_back(std::move(info));
    return *this;
}

}  // namespace Platform
