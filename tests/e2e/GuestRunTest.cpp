// Two guests stored by one test process: each token is kept for its own data folder, where the
// client started on that folder looks for it.
#include "GuestRun.h"

#include "platform/storage/KeyringSecretStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StoredGuests : public Testing::GuestRun {};

TEST_F(StoredGuests, EachGuestsTokenIsKeptForItsOwnFolder) {
    struct Stored {
        std::string dir;
        std::string token;
    };
    std::vector<Stored> stored;
    for (const char* handle : {"Kittiwake", "Fulmar"}) {
        const std::string dir = StoredGuest(handle);
        stored.push_back({dir, guest.value("token", "")});
    }
    ASSERT_NE(stored[0].token, stored[1].token);
    for (const auto& s : stored) {
        SCOPED_TRACE(s.dir);
        // The store a client on this folder makes for itself.
        Platform::KeyringSecretStore store(s.dir,
                                           s.dir + "/" + Platform::KeyringSecretStore::fallbackFileName);
        EXPECT_EQ(store.Get(Player::tokenKey).value_or(""), s.token);
    }
}

}  // namespace
