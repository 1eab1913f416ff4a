// A process killed (SIGKILL) in the middle of saving: the save file and the secrets file stay whole,
// the account is still there at the next start, and that start removes the temporary files the
// unfinished writes left, which were owner-only all along.
#include "persist/Player.h"
#include "persist/SaveFile.h"
#include "platform/core/Log.h"
#include "platform/storage/FileSecretStore.h"
#include "storage/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Testing::TempFolder;

std::vector<std::string> TemporaryFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
}

// Saves for ever: the volume changes each time and the token is stored anew, so both files are
// rewritten over and over. Never returns.
[[noreturn]] void SaveUntilKilled(const std::string& save, const std::string& secrets) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
    }
    auto store = std::make_shared<Platform::FileSecretStore>(secrets);
    Platform::SecretStore::SetInstance(store);
    Player player(save);
    player.Load();
    for (int i = 0;; ++i) {
        player.database.musicVolume = static_cast<float>(i % 100) / 100.0f;
        store->Set(Player::tokenKey, player.database.online.token);
        player.Save();
    }
}

TEST(KillDuringSave, TheFilesStayWholeTheAccountStaysAndTheNextStartClearsTheLeftovers) {
    TempFolder folder;
    const std::string save = folder.File("savedata.qvd");
    const std::string secrets = folder.File("secrets.json");
    Platform::SecretStore::SetInstance(std::make_shared<Platform::FileSecretStore>(secrets));
    {
        Player first(save);
        first.database.online.name = "Ada";
        first.database.online.userId = 42;
        first.database.online.token = "tok-42-secret";
        ASSERT_TRUE(first.Save());
    }

    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayMicros(0, 15000);
    int leftovers = 0;
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveUntilKilled(save, secrets);
        ::usleep(static_cast<useconds_t>(2000 + delayMicros(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        for (const auto& file : TemporaryFiles(folder.Path())) {
            ++leftovers;
            struct stat info {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u) << file << " could be read by others";
        }
        const auto contents = Quarvel::SaveData::SaveFile::Read(save);
        ASSERT_EQ(contents.state, Quarvel::SaveData::SaveFile::State::Read) << "round " << round;

        // The next start.
        Platform::SecretStore::SetInstance(std::make_shared<Platform::FileSecretStore>(secrets));
        Player next(save);
        next.Load();
        EXPECT_EQ(next.database.online.name, "Ada") << "round " << round;
        EXPECT_EQ(next.database.online.userId, 42u) << "round " << round;
        EXPECT_EQ(next.database.online.token, "tok-42-secret") << "round " << round;
        EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{}) << "round " << round;
    }
    Platform::SecretStore::SetInstance(nullptr);
    // Not asserted (a kill may always fall between writes), but shown: how often one was cut short.
    std::printf("unfinished writes left behind: %d in 20 kills\n", leftovers);
}

}  // namespace
