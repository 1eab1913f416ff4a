// Node: tree structure, activity and lifecycle, the layout box and deferred destruction.
#include "platform/ui/Node.h"

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentRegistry.h"

#include <algorithm>
#include <exception>

namespace Platform {

namespace {

// One counter for all nodes. Comparing two values of Revision() tells whether any change was
// marked in between, but not where.
std::uint64_t revision = 1;
int layoutDepth = 0;  // inside Layout(): boxes set by layout groups need no upward marking
// Weak references, because a queued node may be freed together with an ancestor before its own
// turn comes.
std::vector<WeakRef<Node>> destroyQueue;

// Keeps an exception from one component's callback from ending the walk over the others. It names
// the node in the log, so the component must already belong to one.
template <typename Fn>
void Guarded(const Behaviour& component, const char* phase, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("Behaviour on {} failed in {}: {}", component.GetNode().Path(), phase, e.what());
    } catch (...) {
        Log::Error("Behaviour on {} failed in {}: unknown exception", component.GetNode().Path(), phase);
    }
}

}  // namespace

// ---- Behaviour (the parts that need the node)

void Behaviour::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    MarkChanged();
    if (node) node->RefreshComponent(*this, node->IsLive() && node->ActiveInHierarchy());
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled && node && node->IsLive() && node->ActiveInHierarchy();
}

bool Behaviour::IsInteractable() const {
    return enabled;
}

void Behaviour::MarkChanged() const {
    Node::MarkChanged();
}

Canvas* Behaviour::GetCanvas() const {
    return node ? node->GetCanvas() : nullptr;
}

// ---- Node

Node::Node(std::string name) : name(std::move(name)) {}

Node::~Node() = default;

Node& Node::Root() {
    Node* n = this;
    while (n->parent) n = n->parent;
    return *n;
}

// Takes ownership; child must not be null. The lifecycle refresh comes last because it climbs the
// parent links to find the canvas, and on a live tree it may run Awake and OnEnable before this
// returns.
Node& Node::AddChild(std::unique_ptr<Node> child) {
    Node& added = *child;
    child->parent = this;
    children.push_back(std::move(child));
    added.layoutDirty = true;
    for (Node* p = this; p; p = p->parent) p->childLayoutDirty = true;
    layoutDirty = true;  // layout groups rearrange
    MarkChanged();
    added.RefreshLifecycle();
    return added;
}

Node& Node::CreateChild(std::string childName) {
    return AddChild(std::make_unique<Node>(std::move(childName)));
}

std::unique_ptr<Node> Node::Detach() {
    if (!parent) return nullptr;
    Node* oldParent = parent;
    auto it = std::find_if(oldParent->children.begin(), oldParent->children.end(),
                           [this](const auto& c) { return c.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    oldParent->children.erase(it);
    parent = nullptr;
    oldParent->MarkLayoutDirty();
    // With the parent link cleared, the subtree no longer reaches the old tree's canvas, so
    // components that were enabled through it get OnDisable here. The caller then owns the
    // subtree.
    RefreshLifecycle();
    return self;
}

void Node::SetParent(Node& newParent) {
    // The walk starts at newParent itself, so a node cannot be put under itself either. Such a
    // move would make a cycle of parents that owns itself and is unreachable from any root.
    for (const Node* n = &newParent; n; n = n->parent) {
        if (n == this) {
            Log::Error("Cannot move node {} under its own descendant {}", Path(), newParent.Path());
            return;
        }
    }
    if (parent == &newParent) return;
    // A move within a live tree passes through a detached state, so enabled components see
    // OnDisable and then OnEnable again, but no second Awake.
    std::unique_ptr<Node> self = Detach();
    if (!self) {
        Log::Error("Cannot move node {}: it has no parent that owns it", Path());
        return;
    }
    newParent.AddChild(std::move(self));
}

std::size_t Node::SiblingIndex() const {
    if (!parent) return 0;
    for (std::size_t i = 0; i < parent->children.size(); ++i) {
        if (parent->children[i].get() == this) return i;
    }
    return 0;
}

void Node::SetSiblingIndex(std::size_t index) {
    if (!parent) return;
    auto& list = parent->children;
    const std::size_t from = SiblingIndex();
    // The index is the final position, counted after the node has been taken out. Moving A to 2 in
    // A B C D leaves B C D, and inserting at 2 gives B C A D.
    index = std::min(index, list.size() - 1);
    if (from == index) return;
    auto self = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    parent->MarkLayoutDirty();
}

Node* Node::FindChild(std::string_view childName) const {
    for (const auto& child : children) {
        // Nodes waiting for destruction are passed over, so a replacement with the same name is
        // found before the flush.
        if (child->name == childName && !child->destroyPending) return child.get();
    }
    return nullptr;
}

Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Empty parts and "." stay on the current node, so "A//B" equals "A/B" and an empty path
        // gives the node itself.
        if (!part.empty() && part != ".") current = current->FindChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(current);
}

// Depth first: the whole subtree of an earlier child is searched before a later child is looked
// at, so a deep match there wins over a direct child further on.
Node* Node::FindDescendant(std::string_view childName) const {
    for (const auto& child : children) {
        if (child->destroyPending) continue;
        if (child->name == childName) return child.get();
        if (Node* found = child->FindDescendant(childName)) return found;
    }
    return nullptr;
}

std::string Node::Path() const {
    if (!parent) return name;
    return parent->Path() + "/" + name;
}

// ---- Activity and lifecycle

void Node::SetActive(bool value) {
    const bool changed = active != value;
    active = value;
    if (!changed) return;
    MarkChanged();
    layoutDirty = true;
    // Every ancestor: flags below an inactive node may be stale, so no early stop here.
    for (Node* p = parent; p; p = p->parent) p->childLayoutDirty = true;
    if (parent) parent->layoutDirty = true;  // layout groups skip inactive children
    RefreshLifecycle();
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent) {
        // A node counts as inactive from the call to Destroy, although its OnDisable waits for the
        // flush.
        if (!n->active || n->destroyPending) return false;
    }
    return true;
}

bool Node::IsLive() const {
    const Node* n = this;
    while (n->parent) n = n->parent;
    return n->canvas != nullptr;
}

Canvas* Node::GetCanvas() const {
    const Node* n = this;
    while (n->parent) n = n->parent;
    return n->canvas;
}

Behaviour& Node::AddComponent(std::unique_ptr<Behaviour> component) {
    Behaviour& added = *component;
    added.node = this;
    components.push_back(std::move(component));
    MarkLayoutDirty();
    RefreshComponent(added, IsLive() && ActiveInHierarchy());
    return added;
}

void Node::RefreshComponent(Behaviour& c, bool run) {
    if (c.destroyed) return;
    if (run) {
        if (!c.awoken) {
            // The flags are set before the callbacks, so one that changes activity and comes back
            // here cannot start the same callback twice. Awake runs once per component, also for
            // one that is not enabled.
            c.awoken = true;
            Guarded(c, "Awake", [&] { c.Awake(); });
        }
        // Awake may have switched things off.
        if (c.enabled && !c.enableCalled && IsLive() && ActiveInHierarchy()) {
            c.enableCalled = true;
            Guarded(c, "OnEnable", [&] { c.OnEnable(); });
        }
    } else if (c.enableCalled && (!c.enabled || !IsLive() || !ActiveInHierarchy())) {
        c.enableCalled = false;
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Node::RefreshLifecycle() {
    // Indices, not iterators: callbacks may add components and children.
    for (std::size_t i = 0; i < components.size(); ++i) {
        // Worked out anew for each component, because a callback just run may have deactivated or
        // moved the node.
        RefreshComponent(*components[i], IsLive() && ActiveInHierarchy());
    }
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->RefreshLifecycle();
}

void Node::RunDisable() {
    for (std::size_t i = 0; i < components.size(); ++i) {
        Behaviour& c = *components[i];
        if (c.enableCalled) {
            c.enableCalled = false;
            Guarded(c, "OnDisable", [&] { c.OnDisable(); });
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->RunDisable();
}

void Node::RunDestroy() {
    for (std::size_t i = 0; i < components.size(); ++i) {
        Behaviour& c = *components[i];
        // OnDestroy goes only to components that had Awake. The destroyed flag then makes
        // RefreshComponent ignore the component for good.
        if (c.awoken && !c.destroyed) {
            c.destroyed = true;
            Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->RunDestroy();
}

// Only queues the node: it stays in the tree, and references to it stay valid, until
// FlushDestroyed. Further calls do nothing.
void Node::Destroy() {
    if (destroyPending) return;
    destroyPending = true;
    destroyQueue.emplace_back(this);
    MarkChanged();
    if (parent) parent->MarkLayoutDirty();
}

void Node::FlushDestroyed() {
    // OnDestroy may destroy more; those go in the following rounds of this same flush.
    for (int round = 0; round < 8 && !destroyQueue.empty(); ++round) {
        // Swapping empties the queue, so nodes destroyed by callbacks start a new batch and do not
        // disturb this loop. What is left after eight rounds waits for the next flush.
        std::vector<WeakRef<Node>> batch;
        batch.swap(destroyQueue);
        for (auto& ref : batch) {
            Node* node = ref.Get();
            if (!node) continue;
            // The whole subtree is disabled before any part of it gets OnDestroy. A node without a
            // parent gets the callbacks too but is not freed here, as its owner is elsewhere.
            node->RunDisable();
            node->RunDestroy();
            if (node->parent) {
                auto& siblings = node->parent->children;
                node->parent->MarkLayoutDirty();
                std::erase_if(siblings, [node](const auto& c) { return c.get() == node; });
            }
        }
    }
}

// ---- Layout box

void Node::SetAnchors(Vec2 min, Vec2 max) {
    if (min == anchorMin && max == anchorMax) return;
    anchorMin = min;
    anchorMax = max;
    MarkLayoutDirty();
}

void Node::SetPivot(Vec2 value) {
    if (value == pivot) return;
    pivot = value;
    MarkLayoutDirty();
}

void Node::SetOffsets(Vec2 min, Vec2 max) {
    if (min == offsetMin && max == offsetMax) return;
    const Vec2 oldSize = offsetMax - offsetMin;
    offsetMin = min;
    offsetMax = max;
    MarkLayoutDirty();
    const Vec2 size = offsetMax - offsetMin;
    // Only a change of size makes a placing parent rearrange; a mere move does not.
    if (parent && (size.x != oldSize.x || size.y != oldSize.y) && parent->PlacesChildren())
        parent->MarkLayoutDirty();
}

bool Node::PlacesChildren() const {
    for (const auto& component : components) {
        if (component->enabled && component->PlacesChildren()) return true;
    }
    return false;
}

void Node::SetAnchoredPosition(Vec2 value) {
    const Vec2 move = value - AnchoredPosition();
    SetOffsets(offsetMin + move, offsetMax + move);
}

void Node::SetSizeDelta(Vec2 value) {
    const Vec2 position = AnchoredPosition();
    // Keeps the pivot in place and grows the box around it. At position (0, 0) with pivot (0.5,
    // 1), a size of (200, 40) gives offsets from (-100, -40) to (100, 0).
    const Vec2 min = position - value * pivot;
    SetOffsets(min, min + value);
}

void Node::SetScale(Vec2 value) {
    if (value == scale) return;
    scale = value;
    MarkLayoutDirty();
}

void Node::SetRotation(float degrees) {
    if (degrees == rotation) return;
    rotation = degrees;
    MarkLayoutDirty();
}

void Node::SetBox(Vec2 anchor, Vec2 pivotValue, Vec2 position, Vec2 size) {
    SetAnchors(anchor, anchor);
    SetPivot(pivotValue);
    const Vec2 min = position - size * pivotValue;
    SetOffsets(min, min + size);
}

void Node::Stretch() {
    SetAnchors({0, 0}, {1, 1});
    SetOffsets({0, 0}, {0, 0});
}

// The upright box around the four transformed corners, larger than the node itself when it is
// rotated. It uses the rect and transform of the last layout, so changes since then do not show.
Rect Node::WorldBounds() const {
    const Vec2 corners[4] = {world.Apply({0, 0}), world.Apply({rect.width, 0}), world.Apply({0, rect.height}),
                             world.Apply({rect.width, rect.height})};
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& p : corners) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void Node::MarkLayoutDirty() {
    layoutDirty = true;
    if (layoutDepth > 0) return;  // the running layout reaches this node anyway
    MarkChanged();
    // Stops at the first flagged ancestor, counting on those above being flagged already. Inactive
    // branches can break that chain, which SetActive mends by marking every ancestor.
    for (Node* p = parent; p && !p->childLayoutDirty; p = p->parent) p->childLayoutDirty = true;
}

Rect Node::RectIn(Vec2 parentSize) const {
    // In a 1000 x 600 parent, anchors (0, 1) to (1, 1) with offsets (0, -80) to (0, 0) give a box
    // at (0, 520) of 1000 x 80. Offsets that cross give a length of 0, not a negative one.
    const Vec2 min = parentSize * anchorMin + offsetMin;
    const Vec2 max = parentSize * anchorMax + offsetMax;
    return {min.x, min.y, std::max(0.0f, max.x - min.x), std::max(0.0f, max.y - min.y)};
}

void Node::ComputeRect(Vec2 parentSize, const Affine& parentWorld) {
    rect = RectIn(parentSize);
    const Vec2 min{rect.x, rect.y};
    const Vec2 pivotLocal = Vec2{rect.width, rect.height} * pivot;
    // Applied from right to left: the pivot moves to the origin, the box is scaled and rotated
    // there, then shifted into the parent. The pivot thus stays put whatever the scale and
    // rotation.
    world = parentWorld * Affine::Translate(min + pivotLocal) * Affine::Rotate(rotation) *
            Affine::Scale(scale) * Affine::Translate(-pivotLocal);
}

void Node::Layout(Vec2 parentSize, const Affine& parentWorld, bool force) {
    if (!force && !layoutDirty && !childLayoutDirty) return;
    const bool self = force || layoutDirty;
    ++layoutDepth;
    if (self) {
        // PreLayout comes before the box is computed, so a component that resizes its own node
        // there takes effect in this same pass.
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (components[i]->enabled) components[i]->PreLayout();
        }
        const Rect before = rect;
        ComputeRect(parentSize, parentWorld);
        if (before.width != rect.width || before.height != rect.height) {
            for (std::size_t i = 0; i < components.size(); ++i) {
                if (components[i]->enabled) components[i]->OnRectChanged();
            }
        }
        // Runs once this node's size is known and before the children are laid out, so the offsets
        // it gives them are used in the recursion below.
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (components[i]->enabled) components[i]->ArrangeChildren();
        }
    }
    // Cleared only after arranging: resizing a child marks this node dirty again through
    // SetOffsets, and an earlier reset would leave it dirty for the next pass.
    layoutDirty = false;
    childLayoutDirty = false;
    --layoutDepth;
    for (std::size_t i = 0; i < children.size(); ++i) {
        Node& child = *children[i];
        // A skipped child keeps its dirty flags although this node's have just been cleared.
        if (!child.active || child.destroyPending) continue;
        // A node whose own box was redone forces its children, since their boxes depend on its
        // size and transform. Otherwise only flagged branches are visited.
        child.Layout(RectSize(), world, self);
    }
}

// ---- Cloning

std::unique_ptr<Node> Node::CloneTree(CloneMap& map) const {
    auto copy = std::make_unique<Node>(name);
    map.nodes.emplace_back(this, copy.get());
    // Fields are written directly, not through the setters, so copying marks no change and runs no
    // lifecycle callbacks.
    copy->active = active;
    copy->anchorMin = anchorMin;
    copy->anchorMax = anchorMax;
    copy->pivot = pivot;
    copy->offsetMin = offsetMin;
    copy->offsetMax = offsetMax;
    copy->scale = scale;
    copy->rotation = rotation;
    for (const auto& component : components) {
        auto part = component->Clone();
        part->node = copy.get();
        map.components.emplace_back(component.get(), part.get());
        copy->components.push_back(std::move(part));
    }
    for (const auto& child : children) {
        if (child->destroyPending) continue;
        auto childCopy = child->CloneTree(map);
        childCopy->parent = copy.get();
        copy->children.push_back(std::move(childCopy));
    }
    return copy;
}

std::unique_ptr<Node> Node::Clone() const {
    CloneMap map;
    auto copy = CloneTree(map);
    // References are redirected only when the tree is complete, because a component may refer to a
    // node that is copied after it.
    for (const auto& [original, part] : map.components) ComponentRegistry::Instance().Remap(*part, map);
    return copy;
}

Node& Node::Instantiate(Node& newParent) const {
    auto copy = Clone();
    // Set before the copy is added, so an inactive template gives an active instance and
    // AddChild's lifecycle pass already sees it as active.
    copy->active = true;
    return newParent.AddChild(std::move(copy));
}

std::uint64_t Node::Revision() {
    return revision;
}

void Node::MarkChanged() {
    ++revision;
}

}  // namespace Platform
