// LocaleFinder: the newest finder and the walk over its tree's labels.
#include "locale/ui/LocaleFinder.h"

#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

namespace Quarvel::Language {
namespace {

// Remembers the newest finder through a weak reference, set in Awake and read by Instance(), and
// gathers the labels of its tree. GetLabels lists a node's own labels before those of its
// children, then configures them; the pointers it returns own nothing.
Platform::WeakRef<LocaleFinder>& Current() {
    static Platform::WeakRef<LocaleFinder> current;
    return current;
}

void Collect(const Platform::Node& node, std::vector<LocalizeText*>& found) {
    for (const auto& component : node.Components()) {
        if (auto* text = dynamic_cast<LocalizeText*>(component.get())) found.push_back(text);
    }
    for (const auto& child : node.Children()) Collect(*child, found);
}

}  // namespace

LocaleFinder* LocaleFinder::Instance() {
    return Current().Get();
}

void LocaleFinder::Awake() {
    LocaleFinder* previous = Current().Get();
    // The second test keeps a finder that wakes again from switching itself off.
    if (previous && previous != this) previous->SetEnabled(false);
    Current() = this;
}

std::vector<LocalizeText*> LocaleFinder::GetLabels() const {
    std::vector<LocalizeText*> labels;
    Collect(GetNode(), labels);
    for (LocalizeText* text : labels) text->Configure();
    return labels;
}

}  // namespace Quarvel::Language
