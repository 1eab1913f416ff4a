// The start screen at portrait and landscape sizes of every scene, drawn off-screen into
// <build>/screenshots/<scene>-start-<size>.png, with its layout checked: the logo and the welcome panel
// on the screen, clear of each other, the logo big enough to read, and their texts and buttons inside
// them; likewise the log-in form, whose error line must be readable beside its fields and button, and
// the register form, every field of which must come into view clear of the button when it is focused.
#include "support/LayoutChecks.h"
#include "support/ScreenshotScene.h"

#include "platform/core/Settings.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "shell/UIManager.h"
#include "social/AccountChecks.h"
#include "storage/TempFolder.h"

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using Device = Testing::ScreenshotScene::Device;
using Platform::Rect;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

using Testing::Inside;
using Testing::Overlap;
using Testing::Show;

// Below this the title shrinks past reading at arm's length (reference px, the logo's height).
constexpr float LogoMinimum = 300;
// One line of body text at its full size.
constexpr float ErrorLineMinimum = 56;

// The part of a node left on the screen by the ancestors that clip it (a scrolling form, say).
Rect Shown(const Platform::Node& node) {
    Rect r = node.WorldBounds();
    for (const Platform::Node* up = node.Parent(); up; up = up->Parent()) {
        bool clips = false;
        for (const auto& c : up->Components()) clips = clips || c->ClipsChildren();
        if (!clips) continue;
        const Rect b = up->WorldBounds();
        const float x0 = std::max(r.x, b.x), y0 = std::max(r.y, b.y);
        const float x1 = std::min(r.x + r.width, b.x + b.width), y1 = std::min(r.y + r.height, b.y + b.height);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    return r;
}

// Each case draws in a data folder of its own: other test processes starting beside this one tidy
// the shared one.
class StartScreenshots : public ::testing::TestWithParam<Device> {
protected:
    void SetUp() override {
        Platform::Settings::Instance().Set("dataDir", folder.Path());
        scene.emplace(GetParam());
        ASSERT_TRUE(scene->Ready()) << "no off-screen surface";
        scene->Run(0.1);
    }

    // Opens a window over the others, as the app does, and gives its node.
    static Platform::Node* Open(const char* name) {
        auto& ui = UIManager::Instance();
        ui.ToggleWindow(name, true, DisableMode::Others, false, 0.5f);
        auto* window = ui.GetWindow(name);
        return window ? &window->GetNode() : nullptr;
    }

    Testing::TempFolder folder;
    std::optional<Testing::ScreenshotScene> scene;
};

TEST_P(StartScreenshots, TheLogoAndTheFormsFitWithoutOverlap) {
    const Device device = GetParam();
    auto& shots = *scene;
    auto* start = Open("Start");
    ASSERT_TRUE(start);
    EXPECT_TRUE(shots.Shoot(fmt::format("start-{}x{}", device.width, device.height)));

    const Rect canvas = shots.Canvas().Root().WorldBounds();
    auto* logo = start->FindDescendant("Logo");
    auto* panel = start->Find("Panel");
    ASSERT_TRUE(logo && panel);
    const Rect logoRect = logo->WorldBounds();
    const Rect panelRect = panel->WorldBounds();
    EXPECT_TRUE(Inside(logoRect, canvas)) << "logo " << Show(logoRect) << " off the screen " << Show(canvas);
    EXPECT_TRUE(Inside(panelRect, canvas))
        << "panel " << Show(panelRect) << " off the screen " << Show(canvas);
    EXPECT_FALSE(Overlap(logoRect, panelRect))
        << "logo " << Show(logoRect) << " over the panel " << Show(panelRect);
    EXPECT_GE(std::min(logoRect.width, logoRect.height), LogoMinimum) << "logo " << Show(logoRect);
    for (const char* part : {"Title", "Subtitle"}) {
        auto* node = logo->FindDescendant(part);
        ASSERT_TRUE(node) << part;
        EXPECT_TRUE(Inside(node->WorldBounds(), logoRect)) << part << " outside the logo";
    }
    for (const char* part : {"Header", "Body", "LoginButton", "CreateButton"}) {
        auto* node = panel->FindChild(part);
        ASSERT_TRUE(node) << part;
        EXPECT_TRUE(Inside(node->WorldBounds(), panelRect)) << part << " outside the panel";
    }

    // The log-in form with a refusal on its error line: the logo mark gives way to the fields, the
    // line and the button.
    auto* login = Open("Login");
    ASSERT_TRUE(login);
    auto* form = login->Find("Panel");
    ASSERT_TRUE(form);
    auto* response = form->Find("Response");
    ASSERT_TRUE(response && response->GetComponent<Platform::Label>());
    response->GetComponent<Platform::Label>()->SetText(AccountChecks::loginRefused);
    EXPECT_TRUE(shots.Shoot(fmt::format("login-{}x{}", device.width, device.height)));
    EXPECT_GE(response->WorldBounds().height, ErrorLineMinimum)
        << "error line " << Show(response->WorldBounds());
    std::vector<std::pair<std::string, Rect>> parts;
    for (const char* part : {"Email", "Password", "Response", "LoginButton", "Space/Mark"}) {
        auto* node = form->Find(part);
        ASSERT_TRUE(node) << part;
        // A mark squeezed to nothing clips its texts away and draws nothing.
        const Rect rect = node->WorldBounds();
        if (node->ActiveInHierarchy() && rect.width >= 1 && rect.height >= 1) parts.emplace_back(part, rect);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(Inside(parts[i].second, canvas)) << parts[i].first << " off the screen";
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(Overlap(parts[i].second, parts[j].second))
                << parts[i].first << " " << Show(parts[i].second) << " over " << parts[j].first << " "
                << Show(parts[j].second);
    }
    EXPECT_TRUE(shots.Errors().empty()) << fmt::format("{}", fmt::join(shots.Errors(), "\n"));
}

TEST_P(StartScreenshots, EveryRegisterFieldComesIntoViewClearOfTheButton) {
    const Device device = GetParam();
    auto& shots = *scene;
    auto* window = Open("Register");
    ASSERT_TRUE(window);
    auto* form = window->Find("Panel");
    ASSERT_TRUE(form);
    EXPECT_TRUE(shots.Shoot(fmt::format("register-{}x{}", device.width, device.height)));

    const Rect canvas = shots.Canvas().Root().WorldBounds();
    auto* button = form->Find("RegisterButton");
    ASSERT_TRUE(button);
    const Rect buttonRect = button->WorldBounds();
    EXPECT_TRUE(Inside(buttonRect, canvas)) << "button " << Show(buttonRect) << " off the screen";
    const char* const fields[] = {"FirstName", "LastName", "Email", "Password", "PasswordAgain",
                                  "Month",     "Day",      "Year"};
    std::vector<Platform::Node*> parts;
    for (const char* name : fields) {
        parts.push_back(form->FindDescendant(name));
        ASSERT_TRUE(parts.back()) << name;
        parts.push_back(form->FindDescendant(fmt::format("{}Caption", name)));
        ASSERT_TRUE(parts.back()) << name << "Caption";
    }
    parts.push_back(form->FindDescendant("Response"));
    ASSERT_TRUE(parts.back());
    // Each field focused in turn (as Tab or a tap would): it and its caption in full on the screen,
    // and nothing shown over the button or over another part.
    for (std::size_t f = 0; f < std::size(fields); ++f) {
        auto* input = parts[2 * f]->GetComponent<Platform::TextInput>();
        ASSERT_TRUE(input) << fields[f];
        shots.Canvas().Events().SetFocus(input);
        shots.Run(0.1);
        for (Platform::Node* part : {parts[2 * f], parts[2 * f + 1]}) {
            const Rect whole = part->WorldBounds();
            EXPECT_TRUE(Inside(whole, Shown(*part)) && Inside(whole, canvas))
                << fields[f] << ": " << part->Name() << " " << Show(whole) << " cut to " << Show(Shown(*part));
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Rect a = Shown(*parts[i]);
            if (a.width < 1 || a.height < 1) continue;
            EXPECT_FALSE(Overlap(a, buttonRect))
                << fields[f] << ": " << parts[i]->Name() << " " << Show(a) << " over the button";
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(a, Shown(*parts[j])))
                    << parts[i]->Name() << " " << Show(a) << " over " << parts[j]->Name();
        }
    }
    EXPECT_TRUE(shots.Shoot(fmt::format("register-year-{}x{}", device.width, device.height)));

    // Back at the top, an empty form refused: its message line scrolls into view.
    shots.Canvas().Events().SetFocus(parts[0]->GetComponent<Platform::TextInput>());
    shots.Run(0.1);
    const Rect at = buttonRect;
    const Platform::Vec2 centre{at.x + at.width / 2, at.y + at.height / 2};
    shots.Canvas().Events().PointerDown(0, centre);
    shots.Canvas().Events().PointerUp(0, centre);
    shots.Run(0.1);
    Platform::Node* response = parts.back();
    ASSERT_TRUE(response->GetComponent<Platform::Label>());
    EXPECT_FALSE(response->GetComponent<Platform::Label>()->Text().empty()) << "the tap did not refuse the form";
    EXPECT_TRUE(Inside(response->WorldBounds(), Shown(*response)))
        << "message " << Show(response->WorldBounds()) << " cut to " << Show(Shown(*response));
    EXPECT_TRUE(shots.Errors().empty()) << fmt::format("{}", fmt::join(shots.Errors(), "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, StartScreenshots,
    ::testing::Values(Device{"mobile", 1080, 2340, true}, Device{"mobile", 1080, 1920, true},
                      Device{"tablet", 1536, 2048, true}, Device{"tablet", 1000, 760, false},
                      Device{"tablet", 1024, 768, false}, Device{"tablet", 1366, 1024, false},
                      Device{"tablet", 1280, 720, false}, Device{"tablet", 1280, 800, false},
                      Device{"desktop", 1920, 1080, false}, Device{"desktop", 1280, 720, false}),
    [](const auto& info) {
        return fmt::format("{}_{}x{}", info.param.scene, info.param.width, info.param.height);
    });

}  // namespace
