// The HTTPS client's front: the injected client, the trust it hands each request, and completions
// whose owner has gone.
#include "http/FakeHttpsClient.h"
#include "platform/core/Settings.h"

#include <gtest/gtest.h>

namespace {

using Platform::HttpsClient;
using Platform::HttpsPart;
using Platform::HttpsRequest;

// Puts a fresh fake in place of the shared client for each test and takes it out afterwards. Tests
// call HttpsClient::Instance() as the program does, then read what reached the fake and answer it
// by index.
class HttpsClientTest : public ::testing::Test {
  protected:
    void SetUp() override { HttpsClient::Set(fake); }
    void TearDown() override { HttpsClient::Set(nullptr); }
    std::shared_ptr<Testing::FakeHttpsClient> fake = std::make_shared<Testing::FakeHttpsClient>();
};

TEST_F(HttpsClientTest, RequestsCarryTheCaFileSettingAndTheirForm) {
    // Callers never pass the CA file; the front takes it from this setting and writes it into the
    // request.
    Platform::Settings::Instance().Set("caFile", "/data/ca.pem");
    HttpsClient::Instance().Get("https://localhost:8080/image/avatar/1", nullptr);
    HttpsClient::Instance().PostMultipart(
        "https://localhost:8080/image/avatar",
        {HttpsPart::Text("token", "secret"), HttpsPart::File("image", "avatar.png", "image/png", "\x89PNG")},
        nullptr);

    // An assertion that ends the test, since the lines below index into the list.
    ASSERT_EQ(fake->requests.size(), 2u);
    EXPECT_EQ(fake->requests[0].request.method, HttpsRequest::Method::Get);
    EXPECT_EQ(fake->requests[0].request.caFile, "/data/ca.pem");
    const auto& upload = fake->requests[1].request;
    EXPECT_EQ(upload.method, HttpsRequest::Method::PostMultipart);
    ASSERT_EQ(upload.parts.size(), 2u);
    EXPECT_FALSE(upload.parts[0].IsFile());
    EXPECT_TRUE(upload.parts[1].IsFile());
    EXPECT_EQ(upload.parts[1].contentType, "image/png");
    // A request without a completion is still answered harmlessly.
    fake->Succeed(0, {});
}

TEST_F(HttpsClientTest, ACompletionRunsOnlyWhileItsOwnerLives) {
    auto kept = std::make_shared<int>();
    auto gone = std::make_shared<int>();
    int calls = 0;
    HttpsClient::Instance().Get("https://a/1", kept, [&](const auto&) { ++calls; });
    // The second completion adds 10 rather than 1, so the total tells which ones ran: 1 is the
    // kept owner's alone, 11 would be both.
    HttpsClient::Instance().Get("https://a/2", gone, [&](const auto&) { calls += 10; });
    // The client must not keep the owner alive, so this is its end, with the request still
    // unanswered.
    gone.reset();
    fake->Succeed(0, {});
    fake->Fail(1, "late");
    EXPECT_EQ(calls, 1);
}

}  // namespace
