// AvatarUpload: the signed-in player's custom avatar, from level 5: the gallery picker (with the
// "PickPicture" prompt while it waits), the picture prepared off the main thread (AvatarPicture), the
// upload to the picture service, and the new picture shown at once on the profile screen and the main
// menu (ProfileManager's OnAvatarChanged). A refused file or a failed upload keeps the old avatar and
// says why in the message window. Main thread only; one upload at a time.
#pragma once

#include "platform/device/AvatarPicture.h"
#include "platform/net/HttpsPart.h"
#include "platform/net/HttpsResponse.h"
#include "util/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AvatarUpload {
  public:
    // Level 5 begins at 1400 experience.
    static constexpr std::int32_t UnlockExperience = 1400;
    static constexpr const char* PickTitle = "Select a PNG image";
    static constexpr const char* MessageHeader = "Change Avatar";

    static AvatarUpload& Instance();
    ~AvatarUpload();

    // The avatar button: below level 5 the "Insufficient Level" message, else a pick and an upload.
    void ChangeAvatar();
    // Runs a picture's preparation off the main thread (a worker of its own by default); tests run it
    // in place. Null restores the default.
    using Runner = std::function<void(std::function<void()>)>;
    void SetRunner(Runner value) { runner = std::move(value); }

    // From the pick to the upload's end.
    bool Busy() const { return busy; }
    // Raised with true when a chosen picture starts on its way, false when it arrived or failed.
    Quarvel::Event<bool> OnBusy;

    // The player's sentence for a refused picture.
    static std::string ProblemText(const Platform::AvatarPicture& picture);
    // The player's sentence for a failed upload.
    static std::string UploadFailureText(const Platform::HttpsResponse& response);
    // "https://<imageHost>:<imagePort>/image/avatar/upload".
    static std::string UploadUrl();
    // The form: "user", "token", then the file "avatar" ("image.png", image/png).
    static std::vector<Platform::HttpsPart> Form(std::uint32_t userId, const std::string& token,
                                                 std::string png);

  private:
    AvatarUpload() = default;

    void Picked(const std::string& path);
    void Prepared(std::uint64_t serial, const std::string& path, Platform::AvatarPicture picture);
    void Upload(Platform::AvatarPicture picture);
    void SetBusy(bool value);
    static void Tell(const std::string& text);

    bool busy = false;
    std::uint64_t serial = 0;  // the preparation whose result counts
    Runner runner;
    std::thread worker;  // the preparation under way, joined before the next
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};
