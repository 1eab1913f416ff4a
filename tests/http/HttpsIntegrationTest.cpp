// The HTTPS client against the real development server: a profile load whose avatar is downloaded over
// TLS and decoded, the client's limits, and a certificate that names another host, refused.
#include "http/TestPicture.h"
#include "integration/ServerLinkFixture.h"
#include "persist/Player.h"
#include "platform/net/HttpsCurlClient.h"
#include "platform/storage/MemorySecretStore.h"
#include "social/ProfileManager.h"
#include "storage/TempFolder.h"
#include "support/LogCapture.h"

#include <optional>

namespace {

using Platform::HttpsResponse;

// Adds to the server link what picture downloads need: the picture port, a temporary data folder
// and a secret store held in memory, so that nothing is left on the machine.
class HttpsIntegrationTest : public Testing::ServerLinkFixture {
  protected:
    void SetUp() override {
        // The base comes first, because the server it brings up supplies the picture port set
        // below.
        ServerLinkFixture::SetUp();
        Platform::Settings::Instance().Set("imagePort", server.ImagePort());
        Platform::Settings::Instance().Set("dataDir", folder.Path());
        Platform::SecretStore::SetInstance(std::make_shared<Platform::MemorySecretStore>());
    }
    void TearDown() override { Platform::SecretStore::SetInstance(nullptr); }

    std::string AvatarUrl(std::int64_t id) const {
        // The host in the address is compared with the names in the server's certificate, so it is
        // given by name.
        return "https://localhost:" + std::to_string(server.ImagePort()) + "/image/avatar/" +
               std::to_string(id);
    }

    // Runs one request on `client` and frames until its completion.
    std::optional<HttpsResponse> Fetch(Platform::HttpsClient& client, const std::string& url) {
        // Stays empty if no completion arrives in time, which is why callers assert on the result
        // before reading it.
        std::optional<HttpsResponse> response;
        client.Get(url, [&](const HttpsResponse& r) { response = r; });
        EXPECT_TRUE(PumpUntil([&] { return response.has_value(); })) << url;
        return response;
    }

    Testing::TempFolder folder;
};

// Follows a profile from sign-in to picture: a guest account is made, its id is set as the local
// player's, and GetProfile then delivers once the avatar has been downloaded and decoded.
TEST_F(HttpsIntegrationTest, TheSignedInPlayersProfileLoadsWithItsAvatarDecoded) {
    Testing::LogCapture log;
    ASSERT_TRUE(Connect());
    const auto guest = CreateGuest("avatar_owner");
    const auto userId = guest.value("userId", 0u);
    // 0 is the fallback when the reply has no userId, so it means that no guest was created.
    ASSERT_NE(userId, 0u);
    // Makes this id the signed-in player's, so that the delivered profile is the very object
    // LocalProfile returns and not a copy.
    Player::Instance().database.online.userId = userId;

    std::shared_ptr<Profile> delivered;
    ProfileManager::Instance().GetProfile(
        userId, [&](auto profile) { delivered = profile; }, false, false);
    ASSERT_TRUE(PumpUntil([&] { return delivered != nullptr; })) << ServerLog();

    EXPECT_EQ(delivered, ProfileManager::Instance().LocalProfile());
    EXPECT_EQ(delivered->name, "avatar_owner");
    ASSERT_TRUE(delivered->image) << "the avatar was not downloaded";
    EXPECT_GT(delivered->image->width, 0);
    // Four bytes a pixel with no padding between rows: a picture of 2 by 3 would need 24 bytes.
    EXPECT_EQ(delivered->image->rgba.size(),
              static_cast<std::size_t>(delivered->image->width * delivered->image->height * 4));
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, "width: "));
    EXPECT_GT(delivered->lastTicket.time_since_epoch().count(), 0) << "the date-times were read";
}

TEST_F(HttpsIntegrationTest, FailuresAndLimitsComeBackAsErrors) {
    ASSERT_TRUE(Connect());
    const auto userId = CreateGuest("limits").value("userId", 0u);

    Platform::HttpsCurlClient::Options small;
    // Far less than an avatar needs. The limit belongs to this one client, and the shared one
    // keeps its own.
    small.maxBodyBytes = 16;
    Platform::HttpsCurlClient limited(small);
    auto& client = Platform::HttpsClient::Instance();

    const auto ok = Fetch(client, AvatarUrl(userId));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->Ok()) << ok->error;
    EXPECT_EQ(ok->status, 200);

    // The same address has just succeeded through the shared client, so only the size limit can
    // explain this failure. What had already arrived is not handed over: the body is empty.
    const auto tooLarge = Fetch(limited, AvatarUrl(userId));
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->error, "The response is larger than 16 bytes");
    EXPECT_TRUE(tooLarge->body.empty());

    const auto missing = Fetch(client, AvatarUrl(999999));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The request itself went through, so the status is kept and the error repeats it.
    EXPECT_EQ(missing->error, "HTTP status 404");

    const auto plain =
        Fetch(client, "http://127.0.0.1:" + std::to_string(server.ImagePort()) + "/image/avatar/1");
    // Refused for its scheme, whatever the host.
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->error, "Only https:// addresses are fetched");

    // The picture port takes no request bodies yet: it refuses the form, and that comes back as an error.
    std::optional<HttpsResponse> posted;
    client.PostMultipart("https://localhost:" + std::to_string(server.ImagePort()) + "/image/avatar",
                         {Platform::HttpsPart::Text("token", "t0ken"),
                          Platform::HttpsPart::File("image", "a.png", "image/png", "\x89PNG")},
                         [&](const HttpsResponse& r) { posted = r; });
    ASSERT_TRUE(PumpUntil([&] { return posted.has_value(); }));
    // Only the failure and the presence of a message are checked, not the wording.
    EXPECT_FALSE(posted->Ok());
    EXPECT_FALSE(posted->error.empty());
}

// A missing library must show up as an ordinary failed response for each request, not as a crash
// or a request that never completes.
TEST_F(HttpsIntegrationTest, WithoutItsLibraryEveryRequestFailsWithTheReasonAndNothingElseBreaks) {
    Testing::LogCapture log;
    Platform::HttpsCurlClient::Options missing;
    missing.library = "libvorlo-no-such-curl.so.4";
    // Held by pointer so that it can be destroyed midway, before the shared client is tried.
    auto absent = std::make_unique<Platform::HttpsCurlClient>(missing);
    for (int request = 0; request < 2; ++request) {  // asked before and after the worker knows
        const auto failed = Fetch(*absent, AvatarUrl(1));
        ASSERT_TRUE(failed);
        EXPECT_FALSE(failed->Ok());
        // rfind with position 0 matches only at the very start, so this asks for the beginning of
        // the message and allows more text after it.
        EXPECT_EQ(
            failed->error.rfind("HTTPS is not available: libvorlo-no-such-curl.so.4 could not be loaded", 0),
            0u)
            << failed->error;
    }
    // Two requests failed, but the reason is logged once for the client and not once for each
    // request.
    EXPECT_EQ(log.Count("No HTTPS downloads: libvorlo-no-such-curl.so.4 could not be loaded"), 1);
    absent.reset();

    ASSERT_TRUE(Connect());
    const auto userId = CreateGuest("curl_after").value("userId", 0u);
    const auto ok = Fetch(Platform::HttpsClient::Instance(), AvatarUrl(userId));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->Ok()) << "the real library still loads: " << ok->error;
}

// Starts a server of its own, without the fixture, because the certificate needs another name. The
// CA file is the right one, so the host name is the only thing wrong with the certificate.
TEST(HttpsCertificate, AServerCertificateForAnotherHostIsRefusedAndReported) {
    Testing::ServerProcess server("", "--cert-names example.invalid");
    ASSERT_TRUE(server.Start());
    Platform::Settings::Instance().Set("caFile", server.CaFile());
    Platform::Settings::Instance().Set("imagePort", server.ImagePort());
    Testing::LogCapture log;

    auto profile = std::make_shared<Profile>();
    profile->id = 1;
    profile->imageUrl = Profile::AvatarBaseUrl();
    bool delivered = false;
    std::optional<std::string> failure;
    // Exactly one of the two completions is expected, the failure; the success one only sets a
    // flag that must stay false.
    profile->GetImage([&](auto) { delivered = true; }, [&](const std::string& why) { failure = why; });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // There is no frame loop here, so the main-thread queue is drained by hand; without that the
    // completion would never run. The deadline of 20 s keeps a lost reply from hanging the test.
    while (!failure && std::chrono::steady_clock::now() < deadline) {
        Platform::MainThreadQueue::Instance().Drain();
        // Two million nanoseconds, or 2 ms, between drains, so that the wait does not keep a
        // processor busy.
        struct timespec pause {
            0, 2'000'000
        };  // the server is a real process: replies take real time
        nanosleep(&pause, nullptr);
    }
    ASSERT_TRUE(failure) << "no completion";
    EXPECT_FALSE(delivered);
    EXPECT_EQ(profile->image, nullptr);
    EXPECT_FALSE(failure->empty());
    // The text given to the caller must also be in the log, as an error.
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, *failure));
}

}  // namespace
