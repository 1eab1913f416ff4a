// One profile's derived values (level, next level, membership) and its avatar download.
#include "ProfileFixture.h"

using namespace std::chrono_literals;
using Platform::LogLevel;

namespace {

// Checks a profile against a clock, web requests and a log that the fixture controls. A test
// starts a download with GetImage and then plays the server by answering a request by its index,
// so a reply comes only when the test gives it. MakeProfile supplies the id and the base address
// that together form the avatar's URL, while the tests of derived values use a bare Profile.
class ProfileTest : public Testing::ProfileFixture {
  protected:
    // The base address is read at the time of the call, so changed image settings reach only
    // profiles made afterwards.
    std::shared_ptr<Profile> MakeProfile(std::int64_t id) {
        auto profile = std::make_shared<Profile>();
        profile->id = id;
        profile->imageUrl = Profile::AvatarBaseUrl();
        return profile;
    }
};

TEST_F(ProfileTest, LevelAndExperienceNeededFollowTheCurve) {
    Profile profile;
    // Each row holds the experience, its level and the total at which the next level starts. That
    // total is not a remainder: 0 and 199 both give 200. At exactly 200 the level is already 2 and
    // the next total is 500.
    const std::tuple<std::int32_t, std::int32_t, std::int32_t> cases[] = {
        {0, 1, 200}, {199, 1, 200}, {200, 2, 500}, {1399, 4, 1400}, {1400, 5, 2000},
    };
    for (const auto& [exp, level, needed] : cases) {
        profile.exp = exp;
        EXPECT_EQ(profile.Level(), level) << exp;
        EXPECT_EQ(profile.ExperienceNeeded(), needed) << exp;
    }
}

TEST_F(ProfileTest, PlusHoldsUpToAndIncludingTheExpiryInstant) {
    Profile profile;
    EXPECT_FALSE(profile.Plus()) << "a new record has no membership";
    profile.plusExpiry = Profile::DateTime{std::chrono::milliseconds(time->UnixMillis())};
    EXPECT_TRUE(profile.Plus());
    time->ShiftWallClock(1ms);
    EXPECT_FALSE(profile.Plus());
}

TEST_F(ProfileTest, TheAvatarAddressComesFromTheImageSettings) {
    EXPECT_EQ(MakeProfile(42)->imageUrl, "https://localhost:8080/image/avatar/");
    Platform::Settings::Instance().Set("imageHost", "pictures.vorlo.example");
    Platform::Settings::Instance().Set("imagePort", 9444);
    auto profile = MakeProfile(42);
    profile->GetImage(nullptr);
    ASSERT_EQ(https->requests.size(), 1u);
    EXPECT_EQ(https->requests[0].request.url, "https://pictures.vorlo.example:9444/image/avatar/42");
}

TEST_F(ProfileTest, GetImageDownloadsOnceForEveryCaller) {
    auto profile = MakeProfile(42);
    std::vector<std::shared_ptr<const Platform::Picture>> got;
    profile->GetImage([&](auto picture) { got.push_back(picture); });
    profile->GetImage([&](auto picture) { got.push_back(picture); });
    ASSERT_EQ(https->requests.size(), 1u) << "a second call waits for the download under way";
    EXPECT_TRUE(got.empty());

    https->Succeed(0, Testing::TestPng(3, 2));
    // This third call is served from the stored picture: it delivers at once and no second request
    // appears.
    profile->GetImage([&](auto picture) { got.push_back(picture); });

    EXPECT_EQ(https->requests.size(), 1u);
    ASSERT_EQ(got.size(), 3u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0], profile->image);
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(got[0]->width, 3);
    EXPECT_EQ(got[0]->height, 2);
    EXPECT_TRUE(log.Has(LogLevel::Info, "width: 3, height: 2"));
}

TEST_F(ProfileTest, AFailedOrUndecodableDownloadDeliversNothingAndTheNextCallRetries) {
    auto profile = MakeProfile(42);
    int delivered = 0;
    std::vector<std::string> failures;
    auto onDone = [&](auto) { ++delivered; };
    auto onFailed = [&](const std::string& why) { failures.push_back(why); };

    profile->GetImage(onDone, onFailed);
    https->Answer(0, {404, {}, "HTTP status 404"});
    profile->GetImage(onDone, onFailed);
    // Index 1 exists only because the failure before it ended the first download. This transfer
    // succeeds, but its bytes are no picture, so it also ends in onFailed and leaves the image
    // null.
    https->Succeed(1, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});

    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(profile->image, nullptr);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0], "HTTP status 404");
    EXPECT_TRUE(log.Has(LogLevel::Error, "HTTP status 404 (https://localhost:8080/image/avatar/42)"));

    profile->GetImage(onDone, onFailed);
    ASSERT_EQ(https->requests.size(), 3u);
    https->Succeed(2, Testing::TestPng(1, 1));
    EXPECT_EQ(delivered, 1);
}

TEST_F(ProfileTest, ADownloadThatOutlivesItsProfileLandsNowhere) {
    auto profile = MakeProfile(42);
    bool delivered = false;
    profile->GetImage([&](auto) { delivered = true; });
    // Gives up the test's pointer while the request is still pending, so the reply finds no
    // profile to deliver to.
    profile.reset();
    https->Succeed(0, Testing::TestPng(1, 1));
    EXPECT_FALSE(delivered);
}

}  // namespace
