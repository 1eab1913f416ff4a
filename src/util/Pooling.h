// Pooling: a reusable pool of display objects cloned from one template, so lists that come and go
// (rows, markers) reuse their elements instead of building new ones.
//
// The pool works on any scene tree through a Scene policy:
//   using Node = ...;          a nullable handle (a pointer); a null Node means "none"
//   static Node Clone(Node templ, const Vector3& position, Node parent);   no rotation
//   template <typename T> static T* GetOrAddComponent(Node node);
//   template <typename T> static Node NodeOf(T& element);
//   static void SetParent(Node node, Node parent);
//   static void SetPosition(Node node, const Vector3& position, bool local);
//   static void SetName(Node node, const std::string& name);
#pragma once

#include "util/Event.h"
#include "util/IPooling.h"
#include "util/Vector3.h"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Quarvel {

template <typename T, typename Scene>
class Pooling {
    static_assert(std::is_base_of_v<IPooling, T>, "pooled elements implement IPooling");

  public:
    using Node = typename Scene::Node;
    using ObjectCreationCallback = Event<T*>;

    bool createMoreIfNeeded = true;
    // Called with every element just created; listeners are added and removed with Subscribe and
    // Unsubscribe.
    ObjectCreationCallback OnObjectCreationCallBack;

    Pooling& Initialize(Node refObject, Node parent) { return Initialize(0, refObject, parent, false); }

    Pooling& Initialize(int amount, Node refObject, Node parent, bool startState) {
        return Initialize(amount, refObject, parent, Vector3{}, startState);
    }

    // Keeps parent, start position and template, empties the pool, then makes amount elements in
    // their start state (collected or released).
    Pooling& Initialize(int amount, Node refObject, Node parent, const Vector3& worldPos, bool startState) {
        poolParent = parent;
        startPosition = worldPos;
        templateObject = refObject;
        elements.clear();
        for (int i = 0; i < amount; ++i) {
            T* element = Create(Node{}, std::nullopt);
            if (startState) {
                element->OnCollect();
            } else {
                element->OnRelease();
            }
            elements.push_back(element);
        }
        return *this;
    }

    // Takes the first free element into use, growing the pool when allowed; none when nothing is free.
    // Without a parent the pool's parent is used; without a position the start position, as a local
    // position when localPosition is set, else as a world position.
    T* Collect(Node parent = Node{}, std::optional<Vector3> position = std::nullopt,
               bool localPosition = false) {
        T* element = nullptr;
        for (T* candidate : elements) {
            if (!candidate->IsUsing()) {
                element = candidate;
                break;
            }
        }
        if (!element && createMoreIfNeeded) {
            element = Create(parent, position);
            elements.push_back(element);
        }
        if (!element) return nullptr;
        Node node = Scene::NodeOf(*element);
        Scene::SetParent(node, parent ? parent : poolParent);
        Scene::SetPosition(node, position.value_or(startPosition), localPosition);
        element->OnCollect();
        return element;
    }

    // Gives an element back; it stays in the pool. None is ignored.
    void Release(T* obj) {
        if (obj) obj->OnRelease();
    }

    std::vector<T*> GetAllWithState(bool active) const {
        std::vector<T*> result;
        for (T* element : elements) {
            if (element->IsUsing() == active) result.push_back(element);
        }
        return result;
    }

    const std::vector<T*>& Elements() const { return elements; }
    std::size_t Count() const { return elements.size(); }

  private:
    T* Create(Node parent, std::optional<Vector3> position) {
        const Vector3 at = position.value_or(startPosition);
        Node clone = Scene::Clone(templateObject, at, parent ? parent : poolParent);
        T* element = Scene::template GetOrAddComponent<T>(clone);
        Scene::SetPosition(clone, at, true);
        Scene::SetName(clone, element->ObjectName() + std::to_string(elements.size()));
        OnObjectCreationCallBack.Raise(element);
        return element;
    }

    std::vector<T*> elements;
    Node poolParent{};
    Node templateObject{};
    Vector3 startPosition{};
};

}  // namespace Quarvel
