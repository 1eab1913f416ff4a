// CloneMap: pairs each original node and component of a cloned subtree with its copy, so references
// that pointed inside the original can be pointed at the copy.
#pragma once

#include <utility>
#include <vector>

namespace Platform {

class Node;
class Behaviour;

struct CloneMap {
    std::vector<std::pair<const Node*, Node*>> nodes;
    std::vector<std::pair<const Behaviour*, Behaviour*>> components;

    // The copy of original, or nothing when original lies outside the cloned subtree.
    Node* Map(const Node* original) const {
        for (const auto& [from, to] : nodes) {
            if (from == original) return to;
        }
        return nullptr;
    }
    Behaviour* Map(const Behaviour* original) const {
        for (const auto& [from, to] : components) {
            if (from == original) return to;
        }
        return nullptr;
    }
};

}  // namespace Platform
