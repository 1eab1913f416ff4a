// Node: one element of the retained UI tree: a name, an own active flag, owned children, components
// and a layout box.
//
// Layout box (y up, reference pixels): the rectangle's edges are offset + anchor × parent size, with
// anchors as fractions of the parent; anchored position and size are shortcuts that recompute the
// offsets around the pivot. Scale and rotation turn around the pivot and never change the layout.
// Setting a value that differs marks the node dirty; Canvas::Layout recomputes only dirty subtrees.
//
// Structure: a node owns its children. Destroy() queues the node; it goes at the end of the frame
// (FlushDestroyed), after its components' OnDisable and OnDestroy. Until then it counts as inactive.
// Main thread only.
#pragma once

#include "platform/tween/Vec2.h"
#include "platform/ui/Affine.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/CloneMap.h"
#include "platform/ui/Rect.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class Canvas;

class Node : public Weakable {
  public:
    explicit Node(std::string name = "Node");
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    // ---- Tree
    Node* Parent() const { return parent; }
    Node& Root();
    const std::vector<std::unique_ptr<Node>>& Children() const { return children; }
    std::size_t ChildCount() const { return children.size(); }
    Node& Child(std::size_t index) const { return *children.at(index); }
    // Appends a child (taking it from nowhere); returns it.
    Node& AddChild(std::unique_ptr<Node> child);
    Node& CreateChild(std::string childName);
    // Moves this node under another parent, at the end.
    void SetParent(Node& newParent);
    // Takes this node out of its parent and hands it back.
    std::unique_ptr<Node> Detach();
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);

    Node* FindChild(std::string_view childName) const;
    // Relative path of child names, "TopBar/Gems"; "" or "." is this node.
    Node* Find(std::string_view path) const;
    // Depth first, a node before its children.
    Node* FindDescendant(std::string_view childName) const;
    // Names from the root down, joined by '/'.
    std::string Path() const;

    // ---- Activity
    bool ActiveSelf() const { return active; }
    void SetActive(bool value);
    // This node and all above it are active (and none is waiting to be destroyed).
    bool ActiveInHierarchy() const;
    // Under a canvas: only live nodes run their components' lifecycle.
    bool IsLive() const;
    Canvas* GetCanvas() const;

    // ---- Components
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Behaviour& AddComponent(std::unique_ptr<Behaviour> component);
    const std::vector<std::unique_ptr<Behaviour>>& Components() const { return components; }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent) {
            if (auto* t = n->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children) {
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        }
        return nullptr;
    }

    // ---- Layout box
    Vec2 AnchorMin() const { return anchorMin; }
    Vec2 AnchorMax() const { return anchorMax; }
    Vec2 Pivot() const { return pivot; }
    Vec2 OffsetMin() const { return offsetMin; }
    Vec2 OffsetMax() const { return offsetMax; }
    void SetAnchors(Vec2 min, Vec2 max);
    void SetAnchorMin(Vec2 value) { SetAnchors(value, anchorMax); }
    void SetAnchorMax(Vec2 value) { SetAnchors(anchorMin, value); }
    void SetPivot(Vec2 value);
    void SetOffsets(Vec2 min, Vec2 max);
    // The pivot's position relative to the anchors' reference point.
    Vec2 AnchoredPosition() const { return offsetMin + SizeDelta() * pivot; }
    void SetAnchoredPosition(Vec2 value);
    // Size beyond the anchors' span: the size itself when both anchors meet.
    Vec2 SizeDelta() const { return offsetMax - offsetMin; }
    void SetSizeDelta(Vec2 value);
    Vec2 Scale() const { return scale; }
    void SetScale(Vec2 value);
    float Rotation() const { return rotation; }  // degrees, counter-clockwise
    void SetRotation(float degrees);
    // Puts anchors, pivot, position and size in one go (a fixed-size box anchored at one point).
    void SetBox(Vec2 anchor, Vec2 pivotValue, Vec2 position, Vec2 size);
    void Stretch();  // fills the parent

    // ---- Resolved by the last layout
    // The rectangle in the parent's local space (origin at the parent's bottom-left corner).
    const Rect& LocalRect() const { return rect; }
    Vec2 RectSize() const { return {rect.width, rect.height}; }
    // The rectangle this box gives inside a parent of that size, as of now (not waiting for layout).
    Rect RectIn(Vec2 parentSize) const;
    // Local space (origin at this rectangle's bottom-left corner) to canvas space.
    const Affine& World() const { return world; }
    // Axis-aligned bounds in canvas space.
    Rect WorldBounds() const;
    Vec2 WorldCenter() const { return world.Apply({rect.width / 2, rect.height / 2}); }

    // Lays out this subtree if anything in it changed (or force). The canvas calls it on its root.
    void Layout(Vec2 parentSize, const Affine& parentWorld, bool force);
    void MarkLayoutDirty();
    bool NeedsLayout() const { return layoutDirty || childLayoutDirty; }
    // Whether an enabled component of this node places its children.
    bool PlacesChildren() const;

    // ---- Lifetime
    void Destroy();
    bool IsDestroyed() const { return destroyPending; }
    // Destroys the nodes queued by Destroy(); the frame loop calls it once per frame.
    static void FlushDestroyed();
    // A deep copy with fresh components; references inside the copy that pointed into this subtree
    // point into the copy. The copy belongs to no parent.
    std::unique_ptr<Node> Clone() const;
    // A template's row: a clone of this node, made active, appended under parent.
    Node& Instantiate(Node& newParent) const;

    // ---- Change tracking for render-on-change
    // Bumped by every change that alters what is drawn.
    static std::uint64_t Revision();
    static void MarkChanged();

  private:
    friend class Canvas;
    friend class Behaviour;
    void RefreshLifecycle();
    void RunDisable();
    void RunDestroy();
    void RefreshComponent(Behaviour& component, bool run);
    void ComputeRect(Vec2 parentSize, const Affine& parentWorld);
    std::unique_ptr<Node> CloneTree(CloneMap& map) const;

    std::string name;
    Node* parent = nullptr;
    Canvas* canvas = nullptr;  // set on a canvas's root only
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Behaviour>> components;
    bool active = true;
    bool destroyPending = false;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 offsetMin{-50, -50};
    Vec2 offsetMax{50, 50};
    Vec2 scale{1, 1};
    float rotation = 0;

    Rect rect;
    Affine world;
    bool layoutDirty = true;
    bool childLayoutDirty = false;
};

}  // namespace Platform
