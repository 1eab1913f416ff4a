// Behaviour: the base of every component on a node, the engine's widgets and the game's own scripts.
//
// Lifecycle (main thread, driven by the node tree and the canvas):
//   Awake      once, when the node first is active in a live tree (a tree under a canvas)
//   OnEnable   each time the component becomes enabled and active
//   Start      once, before the first Update
//   Update     every frame while enabled and active, with the frame's scaled seconds
//   OnDisable  each time it stops being enabled and active
//   OnDestroy  once, when its node is destroyed with Node::Destroy (at the end of the frame)
// Input hooks receive pointer and text events routed by the canvas's event system.
#pragma once

#include "platform/ui/PointerEvent.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <string>

namespace Platform {

class Node;
class Canvas;

class Behaviour : public Weakable {
  public:
    Behaviour() = default;
    // A copy belongs to no node and has run no part of its lifecycle.
    Behaviour(const Behaviour& other) : Weakable(other), enabled(other.enabled) {}
    Behaviour& operator=(const Behaviour&) = delete;
    ~Behaviour() override = default;

    Node& GetNode() const { return *node; }
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled and its node active in a live tree.
    bool IsActiveAndEnabled() const;

    virtual std::unique_ptr<Behaviour> Clone() const = 0;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update(double /*seconds*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Layout hooks, in this order within one node's layout: PreLayout may resize the node (fit to
    // content); OnRectChanged follows when its size really changed; ArrangeChildren places children.
    virtual void PreLayout() {}
    virtual void OnRectChanged() {}
    virtual void ArrangeChildren() {}
    // True for components that set their children's boxes (layout groups): a child that changes size
    // asks its parent for a new layout.
    virtual bool PlacesChildren() const { return false; }

    // Input. A component that returns true from a Handles... query takes that kind of event for its
    // node and the nodes under it; the nearest one above the hit node wins.
    virtual bool HandlesClick() const { return false; }
    virtual bool HandlesDrag() const { return false; }
    virtual bool HandlesScroll() const { return false; }
    // Whether a press here counts; a non-interactable button still swallows the tap.
    virtual bool IsInteractable() const;
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual void OnScroll(const PointerEvent&) {}
    // Children are drawn and hit only inside this node's rectangle (masks, scroll views).
    virtual bool ClipsChildren() const { return false; }
    // Focus and text entry (text inputs).
    virtual bool TakesFocus() const { return false; }
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnTextInput(const std::string& /*utf8*/) {}
    virtual void OnKey(Key) {}

  protected:
    // Marks the node for redrawing (colour, text, fill changed).
    void MarkChanged() const;
    Canvas* GetCanvas() const;

  private:
    friend class Node;
    friend class Canvas;
    Node* node = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool enableCalled = false;
    bool started = false;
    bool destroyed = false;
};

// Gives a component its Clone() from its copy constructor.
template <typename Self, typename Base = Behaviour>
class Component : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Behaviour> Clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

}  // namespace Platform
