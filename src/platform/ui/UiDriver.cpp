// UiDriver: finding nodes by path and tapping them through the event system.
#include "platform/ui/UiDriver.h"

#include "platform/ui/Label.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiScene.h"

namespace Platform {

UiDriver::UiDriver(UiScene& scene)
    : UiDriver(scene.GetCanvas(), [&scene](std::string_view id) { return scene.Window(id); }) {}

UiDriver::UiDriver(Canvas& canvas, WindowLookup windows) : canvas(canvas), windows(std::move(windows)) {}

Node* UiDriver::Find(std::string_view path) const {
    const auto slash = path.find('/');
    Node* window = windows ? windows(path.substr(0, slash)) : nullptr;
    if (!window) return nullptr;
    return slash == std::string_view::npos ? window : window->Find(path.substr(slash + 1));
}

bool UiDriver::IsVisible(std::string_view path) const {
    const Node* node = Find(path);
    return node && node->IsLive() && node->ActiveInHierarchy() &&
           OpacityGroup::AlphaInHierarchy(*node) > 0.001f;
}

std::optional<std::string> UiDriver::Text(std::string_view path) const {
    const Node* node = Find(path);
    if (!node) return std::nullopt;
    if (const auto* label = node->GetComponent<Label>()) return label->PlainText();
    if (const auto* input = node->GetComponent<TextInput>()) return input->Text();
    if (const auto* label = node->GetComponentInChildren<Label>()) return label->PlainText();
    return std::nullopt;
}

std::string UiDriver::Click(std::string_view path) {
    Node* node = Find(path);
    if (!node) return "not found";
    if (!IsVisible(path)) return "not visible";
    canvas.Layout();
    const Vec2 point = node->WorldCenter();
    const Node* hit = canvas.Events().HitTest(point);
    if (!hit) return "nothing to tap there";
    // The tap must land on the node itself, something inside it, or the button it sits in.
    const auto related = [node](const Node* other) {
        for (const Node* n = other; n; n = n->Parent()) {
            if (n == node) return true;
        }
        for (const Node* n = node; n; n = n->Parent()) {
            if (n == other) return true;
        }
        return false;
    };
    if (!related(hit)) return "covered by " + hit->Path();
    Behaviour* target = canvas.Events().ClickTargetAt(point);
    if (target && (!target->IsInteractable() || !OpacityGroup::InteractableInHierarchy(target->GetNode()))) {
        return "not interactable";
    }
    canvas.Events().PointerDown(tapPointer, point);
    canvas.Events().PointerUp(tapPointer, point);
    return "";
}

std::string UiDriver::Type(std::string_view path, const std::string& text) {
    Node* node = Find(path);
    if (!node) return "not found";
    TextInput* input = node->GetComponentInChildren<TextInput>();
    if (!input) return "no text input there";
    if (std::string problem = Click(path); !problem.empty()) return problem;
    if (canvas.Events().Focused() != input) return "the text input did not take the focus";
    canvas.Events().TextInput(text);
    return "";
}

}  // namespace Platform
