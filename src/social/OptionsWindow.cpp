// OptionsWindow: sliders, labels, and the actions of the options screen.
#include "social/OptionsWindow.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "locale/ui/VersionText.h"
#include "net/APIMessage.h"
#include "net/MessageTypes.h"
#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/device/DeviceDetails.h"
#include "platform/device/UrlOpener.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Theme.h"
#include "shell/UIManager.h"
#include "social/ProfileManager.h"
#include "social/SupportMail.h"
#include "social/ToggleIfPresent.h"

using Quarvel::Audio::Music::MusicManager;
using Quarvel::Audio::Sounds::SoundManager;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;

namespace {

// Runs the options screen: set-up fills the sliders from the player's saved record and gives the
// buttons their actions, and opening the screen fills the labels and the player's name, badge and
// avatar. Changes go to the in-memory record and to the live audio or tween service at once, while
// the disk write waits for CloseWindow. Reduced motion is read back from the tween scheduler,
// which decides what the switch shows. Replies that arrive later hold the window by WeakRef and
// test it, since it may be gone by then.
void Wire(const Platform::WeakRef<Platform::Button>& ref, std::function<void()> action) {
    if (auto* button = ref.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add(std::move(action));
    }
}

// Takes the name of a setting, not an address. An empty or absent entry ends in a warning and no
// page is opened.
void OpenPage(const char* setting) {
    const std::string url = Platform::Settings::Instance().GetString(setting);
    if (url.empty()) {
        Platform::Log::Warning("No address in the {} setting", setting);
        return;
    }
    Platform::UrlOpener::Instance().Open(url);
}

}  // namespace

void OptionsWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    const auto& database = Player::Instance().database;
    if (auto* slider = musicSlider.Get()) {
        // The stored volume is put in without notifying, so filling the screen does not count as a
        // change by the player; for the sound slider that would also play the click.
        slider->SetValueWithoutNotify(database.musicVolume);
        slider->onValueChanged.Add([this](float value) { OnMusicVolumeChanged(value); });
    }
    if (auto* slider = soundSlider.Get()) {
        slider->SetValueWithoutNotify(database.soundVolume);
        slider->onValueChanged.Add([this](float value) { OnSoundVolumeChanged(value); });
    }
    // Wire skips a button the layout lacks and clears earlier handlers first, so each button ends
    // up with exactly one action.
    Wire(logoutButton, [this] { Logout(); });
    Wire(redeemButton, [this] { RedeemCode(); });
    Wire(supportButton, [this] { ContactSupport(); });
    Wire(termsButton, [this] { ViewTerms(); });
    Wire(privacyButton, [this] { ViewPrivacy(); });
    Wire(closeButton, [this] { CloseWindow(); });
    Wire(motionButton, [this] { ToggleReduceMotion(); });
    ShowReduceMotion();
}

void OptionsWindow::ToggleReduceMotion() {
    // The switch turns over what the player sees, whoever set it (the flag, the desktop or an earlier
    // tap), and from now on the player's choice outranks the desktop's.
    auto& database = Player::Instance().database;
    auto& scheduler = Platform::TweenScheduler::Instance();
    // The new value comes from the scheduler, not from the record. If the record says false but
    // the desktop's preference has motion reduced, the switch reads On; a tap then stores false
    // and turns the reduction off, where negating the record would have stored true and changed
    // nothing on screen.
    database.reduceMotion = !scheduler.ReduceMotion();
    database.reduceMotionChosen = true;
    scheduler.SetReduceMotion(database.reduceMotion);
    ShowReduceMotion();
}

void OptionsWindow::UIUpdate() {
    // Compared on each update, but the label and the pill are touched only when the scheduler's
    // state differs from the one last shown.
    if (Platform::TweenScheduler::Instance().ReduceMotion() != motionShown) ShowReduceMotion();
}

void OptionsWindow::ShowReduceMotion() {
    const bool on = Platform::TweenScheduler::Instance().ReduceMotion();
    // Noted before the widgets are looked up, so a layout without the switch does not make
    // UIUpdate call this again on every update.
    motionShown = on;
    if (auto* label = motionState.Get()) label->SetText(on ? "On" : "Off");
    if (auto* button = motionButton.Get()) {
        if (auto* pill = button->GetNode().Find("State")) {
            auto* image = pill->GetComponent<Platform::Image>();
            auto theme = Platform::Theme::Shipped();
            // The pill's present colour is handed over as the fallback for a theme that lacks the
            // named one.
            if (image && theme) image->SetColor(theme->ColorOr(on ? "primary" : "edge", image->GetColor()));
        }
    }
}

void OptionsWindow::OnWindowOpened() {
    if (auto* label = versionLabel.Get())
        label->SetText("Version " + Quarvel::Language::VersionText::AppVersion());
    if (auto* label = buildLabel.Get()) label->SetText("Build " + Quarvel::Language::VersionText::BuildId());
    if (auto* label = runtimeLabel.Get()) label->SetText(Platform::DeviceDetails::RuntimeVersion());
    auto profile = ProfileManager::Instance().LocalProfile();
    // The name and badge go up at once, without waiting for the avatar. With no signed-in record
    // the name is blank, the badge is hidden and nothing is fetched.
    ShowPlayer(profile ? profile->name : "", nullptr, profile && profile->Plus());
    if (!profile) return;
    Platform::WeakRef<OptionsWindow> self(this);
    // The callback may run right here, if the picture is already held, or much later. It therefore
    // asks for the local record again, so that the name and badge match whoever is signed in when
    // the picture arrives.
    profile->GetImage([self](std::shared_ptr<const Platform::Picture> picture) {
        auto* options = self.Get();
        auto shown = ProfileManager::Instance().LocalProfile();
        if (options && shown) options->ShowPlayer(shown->name, std::move(picture), shown->Plus());
    });
}

void OptionsWindow::ShowPlayer(const std::string& name, std::shared_ptr<const Platform::Picture> picture,
                               bool plus) {
    if (auto* label = userName.Get()) label->SetText(name);
    if (auto* node = plusBadge.Get()) node->SetActive(plus);
    // A null picture leaves the avatar as it is, which is why OnWindowOpened can pass nullptr for
    // its first pass.
    if (auto* image = avatar.Get(); image && picture) {
        image->SetColor(Platform::Color::White());
        image->SetPicture(std::move(picture));
    }
}

void OptionsWindow::OnMusicVolumeChanged(float value) {
    Player::Instance().database.musicVolume = value;
    MusicManager::Instance().SetVolume(value);
}

void OptionsWindow::OnSoundVolumeChanged(float value) {
    Player::Instance().database.soundVolume = value;
    // The volume is set before the click is played, so the player hears the click at the level
    // just chosen.
    SoundManager::Instance().SetVolume(value);
    SoundManager::Instance().PlaySound("ui_click");
}

void OptionsWindow::CloseWindow() {
    // This one save covers both volumes and the reduced-motion choice. A failure is logged and the
    // screen still closes.
    if (!Player::Instance().Save()) Platform::Log::Error("The volumes could not be saved");
    SlideWindow::CloseWindow();
    // The screen replaced the main menu when it opened; closing it must not leave an empty screen.
    ToggleIfPresent("MainMenu", true, DisableMode::None, true, fadeTime);
}

void OptionsWindow::RedeemCode() {
    auto& ui = UIManager::Instance();
    // Checked first so that a missing window leaves the options screen open and usable.
    if (!ui.GetWindow("RedeemCode")) {
        Platform::Log::Warning("No window RedeemCode in this build yet; the options stay as they are");
        return;
    }
    ui.ToggleWindow("RedeemCode", true, DisableMode::None, true, fadeTime);
}

void OptionsWindow::ContactSupport() {
    SupportMail::Send();
}

void OptionsWindow::ViewTerms() {
    OpenPage("termsUrl");
}

void OptionsWindow::ViewPrivacy() {
    OpenPage("privacyUrl");
}

void OptionsWindow::Logout() {
    // A second tap while the first logout is still running is ignored; the flag falls again once
    // the start screen has been called up.
    if (loggingOut) return;
    loggingOut = true;
    Platform::WeakRef<OptionsWindow> self(this);
    // Whatever the server answers, the device signs out.
    Quarvel::API::APIMessage(Quarvel::API::Messages::AccountLogout)
        .Send([self](const Quarvel::API::APIResponse&) {
            auto& player = Player::Instance();
            // The account is cleared and saved only when the reply is in, and this happens even if
            // the options window is gone: self is needed for nothing but resetting the flag.
            player.ClearAccount();
            if (!player.Save()) Platform::Log::Error("The signed-out account could not be saved");
            ToggleIfPresent("Loading", true, DisableMode::None, false, 3, [self] {
                // Start is brought up before Loading is taken away, so the loading screen covers
                // the change.
                UIManager::Instance().ToggleWindow("Start", true, DisableMode::Others, true, fadeTime);
                ToggleIfPresent("Loading", false, DisableMode::None, false, 3);
                if (auto* options = self.Get()) options->loggingOut = false;
            });
        });
}
