// ComponentRegistry: the value readers, the registry itself and the engine's own binding tables.
#include "platform/ui/ComponentRegistry.h"

#include "platform/ui/Button.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Outline.h"
#include "platform/ui/PooledList.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Theme.h"

namespace Platform {

using nlohmann::json;

// Converts layout JSON into typed values and keeps the component tables that say which fields
// those values go into. Each ReadValue overload checks the shape of the JSON before converting it,
// and the field readers turn a false result into an entry in the context's error list. References
// take another path: they wait in the context as deferred work, then go through Resolve. Instance
// builds the registry on first use and fills it with the built-in types; cloning later uses the
// same tables, through Remap, to redirect references.
void LoadContext::Error(const std::string& where, const std::string& problem) const {
    if (errors) errors->push_back(file + ": window " + window + ": " + where + ": " + problem);
}

// A missing window root is reported the same way as a path that leads nowhere. Callers get null
// after the error has been recorded, so they only need to stop, not report again.
Node* LoadContext::Resolve(const std::string& path, const std::string& where) const {
    Node* node = windowRoot ? windowRoot->Find(path) : nullptr;
    if (!node) Error(where, "node \"" + path + "\" not found");
    return node;
}

// ---- Values

bool ReadValue(const json& j, bool& out, std::string& problem) {
    // The comma expression stores the message and then yields false, so the function returns
    // before out is touched. The readers below use the same form.
    if (!j.is_boolean()) return problem = "expected true or false", false;
    out = j.get<bool>();
    return true;
}

bool ReadValue(const json& j, int& out, std::string& problem) {
    // The JSON library tells integers from floating-point numbers by how they were written, so 2
    // passes while 2.0 is refused.
    if (!j.is_number_integer()) return problem = "expected a whole number", false;
    out = j.get<int>();
    return true;
}

bool ReadValue(const json& j, float& out, std::string& problem) {
    // Whole numbers count as numbers too, so both 12 and 12.5 are accepted here.
    if (!j.is_number()) return problem = "expected a number", false;
    out = j.get<float>();
    return true;
}

bool ReadValue(const json& j, double& out, std::string& problem) {
    if (!j.is_number()) return problem = "expected a number", false;
    out = j.get<double>();
    return true;
}

bool ReadValue(const json& j, std::string& out, std::string& problem) {
    if (!j.is_string()) return problem = "expected a text", false;
    out = j.get<std::string>();
    return true;
}

bool ReadValue(const json& j, Vec2& out, std::string& problem) {
    // The array and size tests must come first: indexing a const JSON array beyond its end is
    // undefined, and the short-circuit keeps j[1] from being reached on a shorter list.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        return problem = "expected [x, y]", false;
    }
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

bool ReadValue(const json& j, Color& out, std::string& problem) {
    // A text starting with '@' is settled inside this branch. An unknown name fails with its own
    // message, naming the theme's file, and does not fall through to the hex parser.
    if (j.is_string() && j.get_ref<const std::string&>().starts_with('@')) {
        const std::string name = j.get<std::string>().substr(1);
        // Outside a layout being read (a colour from code or data) the shipped theme's names hold.
        std::shared_ptr<const Theme> shipped;
        const Theme* theme = Theme::Current();
        // The shared pointer is declared outside this condition so that it holds the shipped theme
        // for the whole lookup and for the error text. The raw pointer alone would not keep the
        // theme alive.
        if (!theme) theme = (shipped = Theme::Shipped()).get();
        if (auto c = theme->FindColor(name)) {
            out = *c;
            return true;
        }
        problem = "unknown colour \"@" + name + "\" (not in " + theme->File() + ")";
        return false;
    }
    if (j.is_string()) {
        if (auto c = Color::FromHex(j.get<std::string>())) {
            out = *c;
            return true;
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Starting every channel at 1 makes a three-number colour opaque: [0.2, 0.4, 0.6] becomes
        // 0.2, 0.4, 0.6 with alpha 1. The numbers are taken as they stand, without scaling or
        // clamping.
        float channels[4] = {1, 1, 1, 1};
        bool numbers = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Once one element is not a number the flag stays false, so no later element is
            // converted. Calling get<float> on a text would throw.
            numbers = numbers && j[i].is_number();
            if (numbers) channels[i] = j[i].get<float>();
        }
        if (numbers) {
            out = {channels[0], channels[1], channels[2], channels[3]};
            return true;
        }
    }
    // Malformed hex texts, lists of the wrong length or content, and all other JSON types end up
    // here with out unchanged.
    problem = "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
    return false;
}

bool ReadValue(const json& j, Ease& out, std::string& problem) {
    if (j.is_string()) {
        if (auto e = EaseFromName(j.get<std::string>())) {
            out = *e;
            return true;
        }
    }
    problem = "expected an ease curve name such as \"outQuad\"";
    return false;
}

bool ReadValue(const json& j, LoopType& out, std::string& problem) {
    // Comparing JSON of another type with a text is simply false, so numbers, null and objects
    // reach the error below without a separate type check.
    if (j == "restart") return out = LoopType::Restart, true;
    if (j == "yoyo") return out = LoopType::Yoyo, true;
    problem = "expected \"restart\" or \"yoyo\"";
    return false;
}

bool ReadValue(const json& j, TimeMode& out, std::string& problem) {
    if (j == "scaled") return out = TimeMode::Scaled, true;
    if (j == "real") return out = TimeMode::Real, true;
    problem = "expected \"scaled\" or \"real\"";
    return false;
}

bool ReadValue(const json& j, Padding& out, std::string& problem) {
    if (j.is_number()) {
        // One number applies to all four sides: 8 gives 8, 8, 8, 8.
        const float all = j.get<float>();
        out = {all, all, all, all};
        return true;
    }
    if (j.is_array() && j.size() == 4 &&
        std::all_of(j.begin(), j.end(), [](const json& v) { return v.is_number(); })) {
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
        return true;
    }
    problem = "expected a number or [left, right, top, bottom]";
    return false;
}

bool ReadValue(const json& j, ColorGradient& out, std::string& problem) {
    // Keys are collected in a local gradient and moved into out only after the last one has been
    // read, so a bad key halfway through leaves the field's earlier gradient whole.
    ColorGradient g;
    // This test has to precede the value() calls, which throw on anything but an object. A missing
    // key list is then read as an empty one.
    if (!j.is_object()) return problem = "expected {\"colorKeys\": [...], \"alphaKeys\": [...]}", false;
    for (const auto& key : j.value("colorKeys", json::array())) {
        ColorKey k;
        // A missing entry is replaced by null, which the colour and number readers refuse. Both
        // the colour and the time are therefore required in each key.
        if (!key.is_object() || !ReadValue(key.value("color", json()), k.color, problem) ||
            !ReadValue(key.value("time", json()), k.time, problem)) {
            problem = "colour key: " + problem;
            return false;
        }
        g.colorKeys.push_back(k);
    }
    for (const auto& key : j.value("alphaKeys", json::array())) {
        AlphaKey k;
        if (!key.is_object() || !ReadValue(key.value("alpha", json()), k.alpha, problem) ||
            !ReadValue(key.value("time", json()), k.time, problem)) {
            problem = "alpha key: " + problem;
            return false;
        }
        g.alphaKeys.push_back(k);
    }
    out = std::move(g);
    return true;
}

// Takes any JSON, null included, and cannot fail, which is why the problem parameter has no name.
bool ReadValue(const json& j, json& out, std::string&) {
    out = j;
    return true;
}

bool ReadValue(const json& j, std::vector<std::string>& out, std::string& problem) {
    // All elements are checked before the conversion, so one wrong element rejects the whole list.
    // An empty list passes and clears the field.
    if (!j.is_array() || !std::all_of(j.begin(), j.end(), [](const json& v) { return v.is_string(); })) {
        return problem = "expected a list of texts", false;
    }
    out = j.get<std::vector<std::string>>();
    return true;
}

bool ReadValue(const json& j, std::vector<float>& out, std::string& problem) {
    if (!j.is_array() || !std::all_of(j.begin(), j.end(), [](const json& v) { return v.is_number(); })) {
        return problem = "expected a list of numbers", false;
    }
    out = j.get<std::vector<float>>();
    return true;
}

// ---- Registry

const ComponentType::FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
    // If two fields share a name, the one added first is found. The result points into the vector,
    // so adding another field to this type can invalidate it.
    for (const auto& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

ComponentType& ComponentRegistry::Add(ComponentType type) {
    for (auto& existing : types) {
        // Only the name decides whether an entry is replaced. The new type is moved into the
        // existing object, so references to the entry stay valid, but its earlier fields are gone
        // and must be added again.
        if (existing->Name() == type.Name()) {
            *existing = std::move(type);
            return *existing;
        }
    }
    // Each entry has its own allocation, so the reference returned for chaining Field calls
    // survives later growth of the vector.
    types.push_back(std::make_unique<ComponentType>(std::move(type)));
    return *types.back();
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    for (const auto& t : types) {
        if (t->Name() == name) return t.get();
    }
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    // Matches the exact type and does not look at base classes. A class registered under two names
    // is found here through its earlier entry.
    for (const auto& t : types) {
        if (t->Type() == type) return t.get();
    }
    return nullptr;
}

void ComponentRegistry::Remap(Behaviour& copy, const CloneMap& map) const {
    // The fields of the component's own type and of every registered type it derives from share one
    // table per type; a subclass registers the fields it adds and those of its base it wants mapped.
    const ComponentType* type = Find(std::type_index(typeid(copy)));
    // An unregistered component is left as it is, so its references keep their present targets,
    // even those inside the original subtree.
    if (!type) return;
    for (const auto& field : type->Fields()) {
        // Plain values and enums have no remapper, and calling an empty std::function would throw.
        if (field.remap) field.remap(copy, map);
    }
}

namespace {

// Enum copies this list into the reader it creates, so several components can share it.
const std::vector<std::pair<std::string, HorizontalAlign>> horizontalNames{
    {"left", HorizontalAlign::Left}, {"center", HorizontalAlign::Center}, {"right", HorizontalAlign::Right}};
const std::vector<std::pair<std::string, VerticalAlign>> verticalNames{
    {"top", VerticalAlign::Top}, {"middle", VerticalAlign::Middle}, {"bottom", VerticalAlign::Bottom}};

// Tables are not inherited between types, so the vertical and horizontal groups each need a call
// of their own.
template <typename G>
void LayoutGroupFields(ComponentType& type) {
    type.Field("padding", &G::padding)
        .Field("spacing", &G::spacing)
        .Enum("horizontalAlign", &G::horizontalAlign, horizontalNames)
        .Enum("verticalAlign", &G::verticalAlign, verticalNames)
        .Field("controlChildWidth", &G::controlChildWidth)
        .Field("controlChildHeight", &G::controlChildHeight)
        .Field("fitContent", &G::fitContent)
        .Field("shrinkToFit", &G::shrinkToFit)
        .Field("keepShape", &G::keepShape);
}

// Carousel derives from ScrollView but is looked up by its own exact type. Without its own call
// here it would lack these settings, and a clone's content reference would not be remapped.
template <typename S>
void ScrollFields(ComponentType& type) {
    type.Field("content", &S::content, Need::Required)
        .Field("horizontal", &S::horizontal)
        .Field("vertical", &S::vertical)
        .Field("inertia", &S::inertia)
        .Field("decelerationRate", &S::decelerationRate)
        .Field("scrollSensitivity", &S::scrollSensitivity)
        .Field("revealMargin", &S::revealMargin);
}

// Works on the registry it is handed and must not call Instance, whose static is still being
// initialised at this point. Registration order does not matter for references: the target's type
// name is looked up only when a deferred path is resolved.
void RegisterBuiltins(ComponentRegistry& r) {
    r.Register<OpacityGroup>("OpacityGroup")
        .Field("alpha", &OpacityGroup::alpha)
        .Field("interactable", &OpacityGroup::interactable)
        .Field("blocksRaycasts", &OpacityGroup::blocksRaycasts);
    r.Register<Image>("Image")
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("picture", &Image::pictureName)
        .Field("cornerRadius", &Image::cornerRadius)
        .Enum("fillMethod", &Image::fillMethod,
              {{"none", FillMethod::None},
               {"horizontal", FillMethod::Horizontal},
               {"vertical", FillMethod::Vertical},
               {"radial", FillMethod::Radial}})
        .Enum("fillOrigin", &Image::fillOrigin, {{"start", FillOrigin::Start}, {"end", FillOrigin::End}})
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect);
    r.Register<Label>("Label")
        .Field("text", &Label::text)
        .Field("color", &Label::color)
        .Field("raycastTarget", &Label::raycastTarget)
        .Field("fontSize", &Label::fontSize)
        .Field("minFontSize", &Label::minFontSize)
        .Field("bold", &Label::bold)
        .Enum("horizontalAlign", &Label::horizontalAlign, horizontalNames)
        .Enum("verticalAlign", &Label::verticalAlign, verticalNames)
        .Field("wrap", &Label::wrap)
        .Field("shrinkToFit", &Label::shrinkToFit)
        .Field("richText", &Label::richText);
    r.Register<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("highlightedTint", &Button::highlightedTint)
        .Field("pressedTint", &Button::pressedTint)
        .Field("disabledTint", &Button::disabledTint);
    r.Register<TextInput>("TextInput")
        .Field("text", &TextInput::text)
        .Enum("contentType", &TextInput::contentType,
              {{"standard", ContentType::Standard},
               {"password", ContentType::Password},
               {"integer", ContentType::Integer}})
        .Field("characterLimit", &TextInput::characterLimit)
        .Field("interactable", &TextInput::interactable)
        .Field("textLabel", &TextInput::textLabel, Need::Required)
        .Field("placeholder", &TextInput::placeholder);
    r.Register<Slider>("Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
    // The two required references are those Show cannot open without; the caption is optional
    // because RefreshCaption copes without one.
    r.Register<Dropdown>("Dropdown")
        .Field("options", &Dropdown::options)
        .Field("value", &Dropdown::value)
        .Field("interactable", &Dropdown::interactable)
        .Field("caption", &Dropdown::caption)
        .Field("list", &Dropdown::list, Need::Required)
        .Field("itemTemplate", &Dropdown::itemTemplate, Need::Required);
    ScrollFields<ScrollView>(r.Register<ScrollView>("ScrollView"));
    // The entry is kept by reference because its fields come in two steps, first the shared scroll
    // settings and then the carousel's own.
    ComponentType& carousel = r.Register<Carousel>("Carousel");
    ScrollFields<Carousel>(carousel);
    carousel.Field("snapSpeed", &Carousel::snapSpeed).Field("flickSpeed", &Carousel::flickSpeed);
    LayoutGroupFields<VerticalLayoutGroup>(r.Register<VerticalLayoutGroup>("VerticalLayoutGroup"));
    r.Register<PooledList>("PooledList")
        .Field("rowTemplate", &PooledList::rowTemplate, Need::Required)
        .Field("view", &PooledList::view)
        .Field("padding", &PooledList::padding)
        .Field("spacing", &PooledList::spacing)
        .Enum("horizontalAlign", &PooledList::horizontalAlign, horizontalNames)
        .Field("controlChildWidth", &PooledList::controlChildWidth);
    LayoutGroupFields<HorizontalLayoutGroup>(r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup"));
    r.Register<GridLayoutGroup>("GridLayoutGroup")
        .Field("padding", &GridLayoutGroup::padding)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("columns", &GridLayoutGroup::columns)
        .Field("fitContent", &GridLayoutGroup::fitContent);
    r.Register<Outline>("Outline").Field("color", &Outline::color).Field("distance", &Outline::distance);
    r.Register<Gradient>("Gradient")
        .Field("gradient", &Gradient::gradient)
        .Enum("direction", &Gradient::direction,
              {{"vertical", GradientDirection::Vertical}, {"horizontal", GradientDirection::Horizontal}});
    // A type without fields still needs an entry, or it could not be found and created by name.
    r.Register<RectMask>("RectMask");
    r.Register<SafeArea>("SafeArea");
}

}  // namespace

ComponentRegistry& ComponentRegistry::Instance() {
    // The language runs this initialiser once, even if several threads arrive together. The
    // registry is never deleted, so it remains usable while other static objects are being
    // destroyed.
    static ComponentRegistry* registry = [] {
        auto* r = new ComponentRegistry();
        RegisterBuiltins(*r);
        return r;
    }();
    return *registry;
}

}  // namespace Platform
