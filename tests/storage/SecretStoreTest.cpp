// Tests of the secret stores: the private file, the fallback when no Secret Service answers, the
// real Secret Service when the session has one, and the replaceable process-wide instance.
#include "platform/storage/FileSecretStore.h"
#include "platform/storage/KeyringSecretStore.h"
#include "platform/storage/MemorySecretStore.h"
#include "support/LogCapture.h"
#include "storage/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using Platform::LogLevel;
using Testing::TempFolder;

// Checks the secret stores from the outside: through Get, the mode and existence of the file, and
// captured log lines. This value is distinctive enough to search for, so a leak into a log or a
// leftover file can be found by plain text. Tests of the keyring store either force the fallback
// by breaking the bus variables or use the session's real service, skipping when there is none.
// Stores are often built a second time on the same path, so an answer cannot come from the first
// object's memory.
const std::string secret = "tok-3f9a-very-secret";

// Puts an environment variable back as it was when the test ends.
class SavedVariable {
  public:
    // The name is kept as a pointer, so it must outlive this object; string literals do. The value
    // is copied, because a later setenv may invalidate what getenv returned.
    explicit SavedVariable(const char* name) : name(name) {
        if (const char* value = std::getenv(name)) saved = value;
    }
    ~SavedVariable() {
        // An empty optional means the variable was unset, which is kept apart from one set to an
        // empty string.
        if (saved) {
            setenv(name, saved->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

  private:
    const char* name;
    std::optional<std::string> saved;
};

// Gives 0 when the file cannot be examined, so a missing file fails a comparison with 0600.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

TEST(FileSecretStore, KeepsSecretsOwnerOnlyAndDropsTheFileWhenEmpty) {
    TempFolder temp;
    const std::string path = temp.File("secrets.json");
    Platform::FileSecretStore store(path);

    EXPECT_FALSE(store.Get("token").has_value());
    ASSERT_TRUE(store.Set("token", secret));
    ASSERT_TRUE(store.Set("other", "x"));
    ASSERT_TRUE(store.Set("token", secret + "-2"));
    EXPECT_EQ(ModeOf(path), 0600u);
    // A second store on the same path has to read the file, which proves that the overwritten
    // value reached the disk.
    EXPECT_EQ(Platform::FileSecretStore(path).Get("token"), secret + "-2");

    EXPECT_TRUE(store.Remove("token"));
    EXPECT_FALSE(store.Get("token").has_value());
    EXPECT_EQ(store.Get("other"), "x");
    EXPECT_TRUE(store.Remove("other"));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Removing a key that was never stored counts as success, even now that the file is gone.
    EXPECT_TRUE(store.Remove("never-stored"));
}

TEST(FileSecretStore, DamagedFileIsReplacedAndItsContentNeverLogged) {
    TempFolder temp;
    const std::string path = temp.File("secrets.json");
    // The closing brace is left out, so the text does not parse as JSON although the secret stands
    // in it in full.
    TempFolder::WriteText(path, "{\"token\": \"" + secret + "\"");
    Testing::LogCapture log;
    Platform::FileSecretStore store(path);

    EXPECT_FALSE(store.Get("token").has_value());
    EXPECT_TRUE(log.Has(LogLevel::Error, path));
    EXPECT_TRUE(store.Remove("token"));
    // ReadText gives an empty text for a missing file, so this holds whether Remove deleted the
    // damaged file or rewrote it.
    EXPECT_EQ(TempFolder::ReadText(path).find(secret), std::string::npos);
    ASSERT_TRUE(store.Set("token", "fresh"));
    EXPECT_EQ(store.Get("token"), "fresh");
    EXPECT_FALSE(log.Mentions(secret));
}

TEST(KeyringSecretStore, WithoutAServiceFallsBackToThePrivateFileWithAWarning) {
    struct Session {
        const char* name;
        const char* busAddress;  // null: no session bus at all
    };
    const Session sessions[] = {
        {"no session bus", nullptr},
        {"a bus that does not answer", "unix:path=/nonexistent/vorlo-bus"},
    };
    SavedVariable bus("DBUS_SESSION_BUS_ADDRESS");
    SavedVariable runtime("XDG_RUNTIME_DIR");
    // D-Bus clients may look for a bus socket in this folder when no address is set, which would
    // let the "no session bus" case reach a real service.
    unsetenv("XDG_RUNTIME_DIR");
    for (const auto& session : sessions) {
        if (session.busAddress) {
            setenv("DBUS_SESSION_BUS_ADDRESS", session.busAddress, 1);
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        TempFolder temp;
        const std::string path = temp.File(Platform::KeyringSecretStore::fallbackFileName);
        // The capture starts before the store is built, so warnings from the constructor count as
        // well.
        Testing::LogCapture log;
        Platform::KeyringSecretStore store(temp.Path(), path);

        ASSERT_TRUE(store.Set("token", secret)) << session.name;
        EXPECT_EQ(store.Get("token"), secret) << session.name;
        EXPECT_EQ(ModeOf(path), 0600u) << session.name;
        EXPECT_TRUE(log.Has(LogLevel::Warning, "Secret Service unavailable")) << session.name;
        store.Remove("token");
        EXPECT_FALSE(store.Get("token").has_value()) << session.name;
        EXPECT_FALSE(log.Mentions(secret)) << session.name;
    }
}

class RealSecretService : public ::testing::Test {
  protected:
    // A skip raised in SetUp keeps the test body from running. An address that is set but empty is
    // treated like none.
    void SetUp() override {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!bus || !*bus) GTEST_SKIP() << "no session bus (run under scripts/with-keyring)";
    }
};

TEST_F(RealSecretService, StoresPerInstallationAndNeverInTheFile) {
    TempFolder first;
    TempFolder second;
    const std::string fallback = first.File(Platform::KeyringSecretStore::fallbackFileName);
    Testing::LogCapture log;
    Platform::KeyringSecretStore store(first.Path(), fallback);
    Platform::KeyringSecretStore otherInstallation(second.Path(), second.File("secrets.json"));

    ASSERT_TRUE(store.Set("token", secret));
    // A bus can exist without a Secret Service on it, and the warning tells so only after the
    // store has been used. The skip therefore follows the first Set.
    if (log.Has(LogLevel::Warning, "Secret Service unavailable"))
        GTEST_SKIP() << "the session has no Secret Service";
    EXPECT_FALSE(std::filesystem::exists(fallback));
    EXPECT_EQ(Platform::KeyringSecretStore(first.Path(), fallback).Get("token"), secret);
    // The folder given first to the constructor separates installations: the same key under
    // another folder finds nothing, although both talk to one service.
    EXPECT_FALSE(otherInstallation.Get("token").has_value());

    // The real keyring outlives the test, so the entry has to be taken out again.
    EXPECT_TRUE(store.Remove("token"));
    EXPECT_FALSE(store.Get("token").has_value());
    EXPECT_FALSE(log.Mentions(secret));
}

TEST_F(RealSecretService, MovesASecretLeftInTheFileIntoTheService) {
    TempFolder temp;
    const std::string fallback = temp.File(Platform::KeyringSecretStore::fallbackFileName);
    ASSERT_TRUE(Platform::FileSecretStore(fallback).Set("token", secret));
    Testing::LogCapture log;
    Platform::KeyringSecretStore store(temp.Path(), fallback);

    EXPECT_EQ(store.Get("token"), secret);
    if (log.Has(LogLevel::Warning, "Secret Service unavailable"))
        GTEST_SKIP() << "the session has no Secret Service";
    EXPECT_FALSE(std::filesystem::exists(fallback));
    // The file is gone by now, so this second read can be answered only from the service.
    EXPECT_EQ(store.Get("token"), secret);
    EXPECT_TRUE(store.Remove("token"));
}

TEST(SecretStore, InstanceCanBeReplaced) {
    auto memory = std::make_shared<Platform::MemorySecretStore>();
    Platform::SecretStore::SetInstance(memory);
    ASSERT_EQ(&Platform::SecretStore::Instance(), memory.get());
    Platform::SecretStore::Instance().Set("token", "a");
    EXPECT_EQ(memory->Entries().at("token"), "a");
    // The instance is shared by the process, so the memory store must not stay in place for later
    // tests.
    Platform::SecretStore::SetInstance(nullptr);
}

}  // namespace
