// UiDriver: finding nodes by path and tapping them through the event system.
#include "platform/ui/UiDriver.h"

#include "platform/ui/Label.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiScene.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace Platform {

// Turns a path or a piece of on-screen text into a node and acts on it through the canvas's event
// system. Path calls go through Find, while the text calls walk the tree from the canvas root.
// Click and ClickText both end in TapNode, which decides whether a finger would reach the node
// before it sends anything. Action methods return an empty string on success and a reason
// otherwise. The canvas is held by reference, so it must outlive the driver.
UiDriver::UiDriver(UiScene& scene)
    : UiDriver(scene.GetCanvas(), [&scene](std::string_view id) { return scene.Window(id); }) {}

UiDriver::UiDriver(Canvas& canvas, WindowLookup windows) : canvas(canvas), windows(std::move(windows)) {}

Node* UiDriver::Find(std::string_view path) const {
    // With "MainMenu/TopBar/Gems" the lookup gets "MainMenu" and the rest, "TopBar/Gems", is
    // searched from that window. Without a slash, substr(0, npos) is the whole path and the window
    // itself is the result.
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
    // The order decides the answer: a label on the node itself wins over an input, and a label
    // further down is used only when the node has neither.
    if (const auto* label = node->GetComponent<Label>()) return label->PlainText();
    if (const auto* input = node->GetComponent<TextInput>()) return input->Text();
    if (const auto* label = node->GetComponentInChildren<Label>()) return label->PlainText();
    return std::nullopt;
}

std::string UiDriver::Click(std::string_view path) {
    Node* node = Find(path);
    if (!node) return "not found";
    if (!IsVisible(path)) return "not visible";
    return TapNode(*node);
}

namespace {

// Counts a node as within itself. A null node gives false.
bool Within(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->Parent()) {
        if (n == ancestor) return true;
    }
    return false;
}

// The button a tap on node would press: the nearest click handler at or above it.
const Behaviour* ButtonOf(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent()) {
        for (const auto& c : n->Components()) {
            // Disabled components are passed over, but a handler that is merely not interactable
            // still counts, so TapNode can report it as such.
            if (c->Enabled() && c->HandlesClick()) return c.get();
        }
    }
    return nullptr;
}

}  // namespace

std::string UiDriver::TapNode(Node& tapped) {
    Node* node = &tapped;
    // The centre and the hit test both depend on current rectangles, so layout has to run before
    // either is read.
    canvas.Layout();
    const Vec2 point = node->WorldCenter();
    const Node* hit = canvas.Events().HitTest(point);
    if (!hit) return "nothing to tap there";
    Behaviour* target = canvas.Events().ClickTargetAt(point);
    // Three cases: the hit is the node or below it, and the tap goes ahead; the hit is in another
    // branch, so something covers the node; or the hit is an ancestor, and the two buttons have to
    // be compared.
    if (!Within(hit, node)) {
        if (!Within(node, hit)) return "covered by " + hit->Path();
        // The node takes no taps of its own, so the finger lands on what holds it. That is the tap
        // asked for only when the node is part of the button that gets it (a button's label); a button
        // of its own, or one inside something that is no button, cannot be pressed from here.
        if (ButtonOf(*node) != target) return "the tap lands on " + hit->Path();
    }
    if (target && (!target->IsInteractable() || !OpacityGroup::InteractableInHierarchy(target->GetNode()))) {
        return "not interactable";
    }
    // Press and release share one point and one pointer id, which makes them a single tap. Every
    // refusal returns above this line, so a failed call sends no pointer events.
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
    // The tap goes to the centre of the node at path, which may only contain the input. Comparing
    // the focus with the input found above keeps the text from going to a different field.
    if (canvas.Events().Focused() != input) return "the text input did not take the focus";
    canvas.Events().TextInput(text);
    return "";
}

namespace {

bool Shown(const Node& node) {
    return node.IsLive() && node.ActiveInHierarchy() && OpacityGroup::AlphaInHierarchy(node) > 0.001f;
}

void CollectTexts(Node& node, std::vector<UiDriver::ShownText>& out) {
    // A hidden node ends the walk for its whole subtree, so nothing below it is collected.
    if (!Shown(node)) return;
    if (const auto* input = node.GetComponent<TextInput>(); input && input->IsActiveAndEnabled()) {
        // The input's own labels are read through it: its text, or the placeholder while empty.
        if (!input->Text().empty()) {
            // A password is listed in its displayed form, so TextShown and ClickText match against
            // that and failure messages do not print the typed text.
            out.push_back(
                {&node, input->contentType == ContentType::Password ? input->DisplayText() : input->Text()});
        } else if (const Label* placeholder = input->placeholder.Get()) {
            // The placeholder is recorded with the input's node, not its own, so ClickText on a
            // placeholder taps the input.
            out.push_back({&node, placeholder->PlainText()});
        }
        return;
    }
    if (const auto* label = node.GetComponent<Label>(); label && label->IsActiveAndEnabled()) {
        if (auto text = label->PlainText(); !text.empty()) out.push_back({&node, std::move(text)});
    }
    for (const auto& child : node.Children()) CollectTexts(*child, out);
}

// What a dump line calls a node: its most telling component.
std::string KindOf(const Node& node) {
    // The first match wins: an input that also handles clicks stays "input", and a button carrying
    // its own label is "button".
    if (node.GetComponent<TextInput>()) return "input";
    for (const auto& component : node.Components()) {
        if (component->HandlesClick()) return "button";
    }
    if (node.GetComponent<Label>()) return "label";
    return "node";
}

}  // namespace

std::vector<UiDriver::ShownText> UiDriver::VisibleTexts() const {
    std::vector<ShownText> texts;
    CollectTexts(canvas.Root(), texts);
    return texts;
}

std::string UiDriver::ShownTextsSummary() const {
    std::string summary;
    std::size_t count = 0;
    for (const auto& shown : VisibleTexts()) {
        // The length is tested before appending, so the last text may run past the limit. At 600
        // bytes one more text is added; at 601 the remaining ones are only counted, and three of
        // them give " and 3 more".
        if (summary.size() > 600) {
            ++count;
            continue;
        }
        if (!summary.empty()) summary += ", ";
        summary += "\"" + shown.text + "\"";
    }
    if (count > 0) summary += fmt::format(" and {} more", count);
    return summary.empty() ? "no text at all" : summary;
}

bool UiDriver::TextShown(const std::string& text, bool anywhere) const {
    const auto texts = VisibleTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const ShownText& shown) {
        return anywhere ? shown.text.find(text) != std::string::npos : shown.text == text;
    });
}

std::string UiDriver::ClickText(const std::string& text) {
    auto texts = VisibleTexts();
    std::string lastProblem;
    // Later in tree order is drawn on top: try those first, as a finger would reach them.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        if (it->text != text) continue;
        // Trying the next match after a failure cannot tap twice, because TapNode sends events
        // only when it succeeds.
        std::string problem = TapNode(*it->node);
        if (problem.empty()) return "";
        lastProblem = std::move(problem);
    }
    if (!lastProblem.empty()) return "\"" + text + "\" cannot be tapped: " + lastProblem;
    return "no visible \"" + text + "\"; shown: " + ShownTextsSummary();
}

std::string UiDriver::TypeFocused(const std::string& text) {
    // The cast yields null both when nothing has the focus and when something other than a text
    // input has it.
    auto* input = dynamic_cast<TextInput*>(canvas.Events().Focused());
    if (!input) return "no text input has the focus";
    canvas.Events().TextInput(text);
    return "";
}

std::string UiDriver::PressKey(std::string_view name) {
    static const std::pair<std::string_view, Key> keys[] = {
        {"Return", Key::Enter},  {"Enter", Key::Enter}, {"Tab", Key::Tab},
        {"Escape", Key::Escape}, {"Back", Key::Escape}, {"Backspace", Key::Backspace}};
    // Names are compared exactly, including case. "Escape" and "Back" send the same key, as do
    // "Return" and "Enter".
    for (const auto& [keyName, key] : keys) {
        if (keyName == name) {
            canvas.Events().KeyPress(key);
            return "";
        }
    }
    return "unknown key \"" + std::string(name) + "\" (Return, Tab, Escape, Back, Backspace)";
}

std::string UiDriver::Dump() const {
    canvas.Layout();
    std::string out;
    // A lambda cannot name itself, so it is handed to itself as self in order to recurse.
    const auto visit = [&out](const auto& self, const Node& node) -> void {
        if (!Shown(node)) return;
        const Rect r = node.WorldBounds();
        std::string text;
        if (const auto* input = node.GetComponent<TextInput>()) {
            text = input->DisplayText();
        } else if (const auto* label = node.GetComponent<Label>()) {
            text = label->PlainText();
        }
        // A node without a click handler is enabled whenever its opacity groups allow it; a single
        // handler that is not interactable is enough to turn this off.
        bool enabled = OpacityGroup::InteractableInHierarchy(node);
        for (const auto& component : node.Components()) {
            if (component->HandlesClick() && !component->IsInteractable()) enabled = false;
        }
        nlohmann::ordered_json line = {{"path", node.Path()}, {"kind", KindOf(node)},
                                       {"text", text},        {"visible", true},
                                       {"enabled", enabled},  {"rect", {r.x, r.y, r.width, r.height}}};
        // An indent of -1 keeps each node on one line, and the replace handler substitutes invalid
        // UTF-8 where the default would throw.
        out += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += '\n';
        for (const auto& child : node.Children()) self(self, *child);
    };
    visit(visit, canvas.Root());
    return out;
}

}  // namespace Platform
