// Profile: one player's record as the game server keeps it. The public part (id, name, experience,
// statistics) is filled for every player; the balances, boosters and clocks only for the signed-in
// player. Records are shared: ProfileManager's cache holds each one, every caller gets that same object,
// and later loads update it in place.
#pragma once

#include "platform/ui/Picture.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Profile : public std::enable_shared_from_this<Profile> {
  public:
    // A UTC instant on the Unix clock (the platform's UnixMillis).
    using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;
    using ImageCallback = std::function<void(std::shared_ptr<const Platform::Picture>)>;
    using FailureCallback = std::function<void(const std::string&)>;

    // "https://" + the "imageHost" setting + ":" + the "imagePort" setting + "/image/avatar/".
    static std::string AvatarBaseUrl();

    std::int64_t id = 0;
    std::string name;
    std::string imageUrl;  // the avatar service; the id in decimal is appended to fetch the avatar
    std::shared_ptr<const Platform::Picture> image;  // the avatar, once fetched
    std::int64_t avatarVersion = 0;  // when the server's avatar was uploaded (Unix ms); 0: not said
    std::int32_t exp = 0;
    std::int32_t games = 0;
    std::int32_t wins = 0;
    std::int32_t totalScore = 0;
    std::int32_t gems = 0;
    std::int32_t logic = 0;
    std::int32_t tickets = 0;
    DateTime lastTicket{};
    DateTime plusExpiry{};
    std::int32_t skips = 0;    // answer boosters
    std::int32_t surveys = 0;  // survey boosters
    std::int32_t reduces = 0;  // reduce boosters
    std::int32_t retries = 0;  // refresh boosters
    std::int32_t onlineFriends = 0;
    DateTime lastUpdated{};  // when the record was last filled from the server

    // The membership holds up to and including the instant plusExpiry.
    bool Plus() const;
    std::int32_t Level() const;
    // The total experience at which the next level begins.
    std::int32_t ExperienceNeeded() const;

    // Takes a reload's avatar version (none when the server did not say): a picture kept from before
    // is dropped, so the next GetImage fetches it again, when the version changed or is not known.
    void ReloadedAvatar(std::optional<std::int64_t> version);

    // Delivers the avatar, downloading it the first time. A failed download is logged and delivers
    // nothing (`onFailed`, when given, hears why); the next call tries again. Calls made while a
    // download is under way wait for it. The record must be owned by a shared_ptr (the cache's are).
    void GetImage(ImageCallback onDone);
    void GetImage(ImageCallback onDone, FailureCallback onFailed);

  private:
    void ImageArrived(const std::vector<std::uint8_t>& bytes, const std::string& error);

    std::vector<std::pair<ImageCallback, FailureCallback>> waitingForImage;
};
