// AdSignature: the secret file and what a signature does and does not accept.
#include "AdSignature.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>

namespace Server {
namespace {

TEST(AdSignature, TheSecretIsMadeOnceKeptPrivateAndReused) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vorlo-ad-secret-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string first = AdSignature::LoadOrCreate(dir.string());
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(AdSignature::LoadOrCreate(dir.string()), first);
    struct stat info {};
    ASSERT_EQ(::stat((dir / AdSignature::kFileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // An emptied file gets a new secret rather than an empty one that would sign for anybody.
    std::ofstream(dir / AdSignature::kFileName).close();
    EXPECT_EQ(AdSignature::LoadOrCreate(dir.string()).size(), 64u);
    std::filesystem::remove_all(dir);
}

TEST(AdSignature, OnlyTheBodysOwnSignatureUnderTheSecretIsAccepted) {
    const std::string body = R"({"user":7})";
    const std::string good = AdSignature::Sign("s3cret", body);
    struct Case {
        const char* what;
        std::string secret, body, signature;
        bool accepted;
    };
    const Case cases[] = {
        {"genuine", "s3cret", body, good, true},
        {"other body", "s3cret", body + " ", good, false},
        {"other secret", "guess", body, good, false},
        {"empty secret", "", body, AdSignature::Sign("", body), false},
        {"empty signature", "s3cret", body, "", false},
        {"truncated", "s3cret", body, good.substr(0, 32), false},
        {"upper case", "s3cret", body, std::string(good.size(), 'A'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdSignature::Verify(c.secret, c.body, c.signature), c.accepted) << c.what;
}

TEST(AdSignature, TheSignatureIsReadFromTheQuery) {
    const std::pair<const char*, const char*> cases[] = {
        {"/ad/rewarded?signature=abc", "abc"},
        {"/ad/rewarded?x=1&signature=abc&y=2", "abc"},
        {"/ad/rewarded", ""},
        {"/ad/rewarded?mysignature=abc", ""},
    };
    for (const auto& [target, expected] : cases)
        EXPECT_EQ(AdSignature::FromTarget(target), expected) << target;
}

}  // namespace
}  // namespace Server
