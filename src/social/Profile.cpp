// Profile: derived values and the avatar download.
#include "social/Profile.h"

#include "persist/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/net/HttpsClient.h"
#include "platform/net/PictureDecoder.h"

// Works out a player's membership and level from the stored numbers and fetches the avatar once
// for however many callers ask. GetImage either answers from the held picture or queues the
// caller, and the first in the queue starts the download. ImageArrived then empties the queue and
// answers each caller, on success or failure. ReloadedAvatar drops the held picture so that the
// next request downloads again.
std::string Profile::AvatarBaseUrl() {
    const auto& settings = Platform::Settings::Instance();
    return fmt::format("https://{}:{}/image/avatar/", settings.GetString("imageHost", "localhost"),
                       settings.GetInt("imagePort", 8080));
}

bool Profile::Plus() const {
    return Platform::Time::Instance().UnixMillis() <= plusExpiry.time_since_epoch().count();
}

std::int32_t Profile::Level() const {
    return Player::Instance().ExperienceToLevel(exp);
}

std::int32_t Profile::ExperienceNeeded() const {
    return Player::Instance().LevelToExperience(static_cast<float>(Level()));
}

void Profile::ReloadedAvatar(std::optional<std::int64_t> version) {
    // With version 5 held, a reload saying 5 keeps the picture, while 6 or no version drops it.
    // Without a version the old number stays.
    if (image && (!version || *version != avatarVersion)) image.reset();
    if (version) avatarVersion = *version;
}

void Profile::GetImage(ImageCallback onDone) {
    GetImage(std::move(onDone), nullptr);
}

void Profile::GetImage(ImageCallback onDone, FailureCallback onFailed) {
    if (image) {
        if (onDone) onDone(image);
        return;
    }
    waitingForImage.emplace_back(std::move(onDone), std::move(onFailed));
    if (waitingForImage.size() > 1) return;  // the download under way answers this call too

    std::weak_ptr<const void> owner = weak_from_this();
    if (owner.expired()) {
        // Reported through ImageArrived so that the caller just queued gets its answer and the
        // queue is emptied; a leftover entry would make later calls wait for a download that never
        // started.
        ImageArrived({}, "Only a shared profile can fetch its avatar");
        return;
    }
    Platform::HttpsClient::Instance().Get(
        // The version in the address keeps a cache between here and the server from serving the old one.
        imageUrl + std::to_string(id) + (avatarVersion > 0 ? "?v=" + std::to_string(avatarVersion) : ""),
        std::move(owner),
        [this](const Platform::HttpsResponse& response) { ImageArrived(response.body, response.error); });
}

void Profile::ImageArrived(const std::vector<std::uint8_t>& bytes, const std::string& error) {
    // The queue is emptied before any callback runs, so a callback that calls GetImage again
    // starts a fresh queue and does not alter the list being walked.
    const auto waiting = std::move(waitingForImage);
    waitingForImage.clear();

    std::string failure = error;
    std::optional<Platform::Picture> picture;
    // Decoding is tried only when the transfer had no error; its own failure text lands in the
    // same string, so both cases share the branch below.
    if (failure.empty()) picture = Platform::PictureDecoder::Decode(bytes, &failure);
    if (!picture) {
        Platform::Log::Error("{} ({}{})", failure, imageUrl, id);
        for (const auto& [done, failed] : waiting) {
            if (failed) failed(failure);
        }
        return;
    }

    Platform::Log::Info("width: {}, height: {}", picture->width, picture->height);
    // Stored before the callbacks run, so a GetImage made from one of them is answered at once.
    image = std::make_shared<const Platform::Picture>(std::move(*picture));
    for (const auto& [done, failed] : waiting) {
        if (done) done(image);
    }
}
