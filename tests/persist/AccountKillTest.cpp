// A new account stored at sign-up, with the process killed at each step of the save: the next start
// has the account (id, name and token), and no note of it is left in the secret store.
#include "persist/Player.h"
#include "persist/SaveFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stands for the kill: thrown from the store at the chosen step, it stops the save there.
struct Killed {};

// A secret store that keeps its entries across the "restart", as a keyring does, and dies once at
// the chosen step: after a Set of `afterSet`, or before a Remove of `beforeRemove`.
class DyingStore : public Platform::MemorySecretStore {
  public:
    bool Set(const std::string& key, const std::string& secret) override {
        const bool done = MemorySecretStore::Set(key, secret);
        if (armed && key == afterSet) {
            armed = false;
            throw Killed{};
        }
        return done;
    }
    bool Remove(const std::string& key) override {
        if (armed && key == beforeRemove) {
            armed = false;
            throw Killed{};
        }
        return MemorySecretStore::Remove(key);
    }
    std::string afterSet, beforeRemove;
    bool armed = false;
};

class AccountKill : public Testing::SaveFixture {
  protected:
    void SetUp() override {
        SaveFixture::SetUp();
        Platform::SecretStore::SetInstance(store);
    }
    std::shared_ptr<DyingStore> store = std::make_shared<DyingStore>();
};

TEST_F(AccountKill, ANewAccountSurvivesAKillAtAnyStepOfItsSave) {
    struct Case {
        const char* when;
        const char* afterSet;
        const char* beforeRemove;
    };
    const Case cases[] = {
        {"after the account's note", Player::pendingKey, ""},
        {"after the token, before the file", Player::tokenKey, ""},
        {"after the file, before the note goes", "", Player::pendingKey},
        {"not at all", "", ""},
    };
    std::uint32_t id = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        ++id;
        const std::string token = "tok-" + std::to_string(id);
        {
            // A device that was signed out: the file has no account.
            Player before(SavePath());
            before.Load();
            before.ClearAccount();
            ASSERT_TRUE(before.Save());
            before.database.online.name = "Ada";
            before.database.online.userId = id;
            before.database.online.token = token;
            store->afterSet = c.afterSet;
            store->beforeRemove = c.beforeRemove;
            store->armed = true;
            try {
                before.Save();
            } catch (const Killed&) {
            }
            store->armed = false;
        }
        Player next(SavePath());
        next.Load();
        EXPECT_EQ(next.database.online.userId, id);
        EXPECT_EQ(next.database.online.name, "Ada");
        EXPECT_EQ(next.database.online.token, token);
        EXPECT_EQ(FileJson()["online"]["userId"], id) << "the file holds the account again";
        EXPECT_EQ(store->Entries().count(Player::pendingKey), 0u);
        EXPECT_EQ(store->Entries().at(Player::tokenKey), token);
        EXPECT_EQ(FileText().find(token), std::string::npos) << "the token stays out of the file";
    }
}

TEST_F(AccountKill, AnUnreadableNoteIsRemovedAndASignOutIsNotUndone) {
    const char* const notes[] = {"not json", R"({"userId":0,"token":"t"})", R"({"userId":7,"token":""})",
                                 R"({"userId":-3,"token":"t"})", R"({"userId":7})"};
    ASSERT_TRUE(Player(SavePath()).Save());  // the file of an earlier start
    for (const char* note : notes) {
        SCOPED_TRACE(note);
        store->Set(Player::pendingKey, note);
        Player player(SavePath());
        player.Load();
        EXPECT_EQ(player.database.online.userId, 0u);
        EXPECT_EQ(store->Entries().count(Player::pendingKey), 0u);
    }
    // A sign-out right after a sign-up whose note a kill left: the device stays signed out.
    Player player(SavePath());
    player.Load();
    store->Set(Player::pendingKey, R"({"userId":9,"name":"Ada","token":"tok-9"})");
    player.ClearAccount();
    ASSERT_TRUE(player.Save());
    Player next(SavePath());
    next.Load();
    EXPECT_EQ(next.database.online.userId, 0u);
}

}  // namespace
