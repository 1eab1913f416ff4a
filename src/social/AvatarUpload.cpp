// AvatarUpload: the pick, the preparation on a worker, the upload and its answer.
#include "social/AvatarUpload.h"

#include "social/PickPictureWindow.h"
#include "social/ProfileManager.h"

#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/device/GalleryPicker.h"
#include "platform/net/HttpsClient.h"
#include "shell/MessageWindow.h"
#include "shell/UIManager.h"

#include <fmt/format.h>

#include <exception>

using Platform::AvatarPicture;
using Platform::Log;
using Quarvel::UI::DisableMode;
using Quarvel::UI::MessageWindow;
using Quarvel::UI::UIManager;

namespace {

// Lets the player replace the avatar: a picked file is prepared as PNG, normally on a worker
// thread, then uploaded and put on the local profile. Control runs from ChangeAvatar through the
// picker's callback to Picked, over the main-thread queue to Prepared and Upload, and ends in the
// upload's callback. The busy flag spans the time from a chosen file to the answer or a failure
// and blocks a second start. The serial number drops outdated results, and weak pointers to alive
// show a late result that the object is gone.
constexpr float fadeTime = 0.5f;

void ShowPrompt(bool shown) {
    auto& ui = UIManager::Instance();
    auto* prompt = ui.GetWindow<PickPictureWindow>("PickPicture");
    if (!prompt) return;
    // The content is set before the window opens; closing leaves it alone.
    if (shown) prompt->Render(Platform::GalleryPicker::Instance().ShowsDialog());
    ui.ToggleWindow("PickPicture", shown, DisableMode::None, true, fadeTime);
}

}  // namespace

AvatarUpload& AvatarUpload::Instance() {
    static AvatarUpload instance;
    return instance;
}

AvatarUpload::~AvatarUpload() {
    // Destroying a std::thread that is still joinable ends the program, so this waits for a
    // preparation under way.
    if (worker.joinable()) worker.join();
}

std::string AvatarUpload::UploadUrl() {
    return Profile::AvatarBaseUrl() + "upload";
}

std::vector<Platform::HttpsPart> AvatarUpload::Form(std::uint32_t userId, const std::string& token,
                                                    std::string png) {
    return {Platform::HttpsPart::Text("user", std::to_string(userId)),
            Platform::HttpsPart::Text("token", token),
            Platform::HttpsPart::File("avatar", "image.png", "image/png", std::move(png))};
}

std::string AvatarUpload::ProblemText(const AvatarPicture& picture) {
    using P = AvatarPicture::Problem;
    switch (picture.problem) {
        case P::None:
            return "";
        case P::Unreadable:
            return "That file could not be opened. Please choose another picture.";
        case P::Empty:
            return "That file is empty. Please choose a picture.";
        case P::NotPicture:
            return "That file is not a picture. Please choose a PNG or JPEG image.";
        case P::TooLarge:
            // The 50 megapixels are written out in this text, not taken from the check that sets
            // TooLarge, so the two have to be changed together.
            return fmt::format(
                "That picture is too large ({} \u00d7 {} pixels). Please choose one of at most 50 "
                "megapixels.",
                picture.sourceWidth, picture.sourceHeight);
        case P::Broken:
            return "That picture could not be read. It may be damaged; please choose another.";
        case P::TooBig:
            return "That picture could not be made small enough to upload. Please choose another.";
    }
    return "";
}

std::string AvatarUpload::UploadFailureText(const Platform::HttpsResponse& response) {
    switch (response.status) {
        case 403:
            return "Your avatar could not be uploaded: please sign in again.";
        case 413:
        case 415:
            return "The server refused that picture. Please choose another.";
        case 429:
        case 503:
            return "The server is busy. Please try again in a moment.";
        // Status 0 is taken as no HTTP answer at all; real status codes start at 100.
        case 0:
            return "Your avatar could not be uploaded: the server could not be reached.";
        default:
            return "Your avatar could not be uploaded. Please try again later.";
    }
}

void AvatarUpload::Tell(const std::string& text) {
    if (auto* box = UIManager::Instance().GetWindow<MessageWindow>("Message"))
        box->Show(MessageHeader, text, "Ok");
}

void AvatarUpload::SetBusy(bool value) {
    // Listeners hear of changes only, and busy already holds the new value when they do.
    if (busy == value) return;
    busy = value;
    OnBusy.Raise(value);
}

void AvatarUpload::ChangeAvatar() {
    const auto profile = ProfileManager::Instance().LocalProfile();
    // A missing profile counts as locked. The test compares experience while the text names a
    // level, so a change to UnlockExperience needs a look at the text as well.
    if (!profile || profile->exp < UnlockExperience) {
        if (auto* box = UIManager::Instance().GetWindow<MessageWindow>("Message"))
            box->Show("Insufficient Level", "You need to be Level 5 before you can upload a custom avatar!",
                      "Ok");
        return;
    }
    if (busy) {
        Log::Info("An avatar upload is already under way");
        return;
    }
    if (Platform::GalleryPicker::Instance().Pending()) {
        ShowPrompt(true);  // the pick under way goes on
        return;
    }
    // The desktop asks no permission for a file the player picks.
    Log::Info("Permission result: Granted");
    Platform::GalleryPicker::Instance().Pick(
        {PickTitle, "image/png"}, [this](const Platform::PickResult& result) {
            // Comes before the outcome is looked at, so the prompt is closed after a cancel and a
            // failure too.
            ShowPrompt(false);
            Log::Info("Image path: {}", result.path);
            switch (result.outcome) {
                case Platform::PickResult::Outcome::Cancelled:
                    return;
                case Platform::PickResult::Outcome::Failed:
                    Log::Warning("The picture could not be picked: {}", result.error);
                    Tell("The picture could not be chosen. Please try again.");
                    return;
                case Platform::PickResult::Outcome::Chosen:
                    Picked(result.path);
                    return;
            }
        });
    // The callback above closes the prompt, so it must run after this line; a result delivered
    // inside Pick would leave the prompt open.
    ShowPrompt(true);
}

void AvatarUpload::Picked(const std::string& path) {
    SetBusy(true);
    const auto mine = ++serial;
    std::weak_ptr<int> owner = alive;
    // Meant for the worker, so it works on its own copies of the path, the number and the weak
    // pointer and reads no member. Post carries the result to the main thread, where Prepared may
    // use the members.
    auto prepare = [this, owner, mine, path] {
        AvatarPicture picture;
        try {
            picture = AvatarPicture::Prepare(path);
        } catch (const std::exception& failure) {  // never past the worker's edge
            picture.problem = AvatarPicture::Problem::Broken;
            picture.detail = failure.what();
        }
        Platform::MainThreadQueue::Instance().Post(
            [this, owner, mine, path, picture = std::move(picture)]() mutable {
                if (!owner.expired()) Prepared(mine, path, std::move(picture));
            });
    };
    // A runner, when set, takes the job in place of the thread and decides when it runs.
    if (runner) return runner(std::move(prepare));
    if (worker.joinable()) worker.join();  // the one before has posted its result already
    // Assigning to a std::thread that is still joinable ends the program, hence the join first.
    worker = std::thread(std::move(prepare));
}

void AvatarUpload::Prepared(std::uint64_t which, const std::string& path, AvatarPicture picture) {
    // After picks numbered 1 and 2, a result carrying 1 is dropped. The busy flag is left set, as
    // it belongs to pick 2 by then.
    if (which != serial) return;
    if (!picture.Ok()) {
        Log::Error("Couldn't load texture from {} ({})", path, picture.detail);
        SetBusy(false);
        Tell(ProblemText(picture));
        return;
    }
    Log::Info("Avatar prepared from {}x{}: {}x{}, {} bytes of PNG", picture.sourceWidth, picture.sourceHeight,
              picture.picture.width, picture.picture.height, picture.png.size());
    // Busy stays set on this path; the upload's callback clears it.
    Upload(std::move(picture));
}

void AvatarUpload::Upload(AvatarPicture picture) {
    const auto& account = Player::Instance().database.online;
    // The pixels and the PNG bytes are separate members, so moving the pixels out leaves the bytes
    // for Form below. The callback holds the pixels so that the profile can show them without
    // fetching the avatar again.
    auto shown = std::make_shared<const Platform::Picture>(std::move(picture.picture));
    Platform::HttpsClient::Instance().PostMultipart(
        UploadUrl(), Form(account.userId, account.token, std::move(picture.png)),
        std::weak_ptr<const void>(alive), [this, shown](const Platform::HttpsResponse& response) {
            SetBusy(false);
            if (!response.Ok()) {
                Log::Error("Avatar upload failed: {}", response.error);
                Tell(UploadFailureText(response));
                return;
            }
            Log::Info("Avatar uploaded");
            auto& profiles = ProfileManager::Instance();
            // The profile is looked up anew, since it may have changed or gone during the upload.
            // The image is set before the event, so a listener that reads it finds the new one;
            // the event is raised even without a profile.
            if (auto local = profiles.LocalProfile()) local->image = shown;
            profiles.OnAvatarChanged.Raise();
        });
}
