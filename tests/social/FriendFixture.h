// FriendFixture: the menu fixture with the friend and profile screens' shipped layouts loaded, and
// the server's side of the friend list and of the profiles the rows ask for.
#pragma once

#include "social/MenuFixture.h"

#include "social/AccountComponents.h"
#include "social/FriendComponents.h"
#include "social/FriendManager.h"

#include <set>

namespace Testing {

class FriendFixture : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        RegisterAccountComponents();  // the busy spinner
        RegisterFriendComponents();
        FriendManager::Instance().friends.clear();
        FriendManager::Instance().requests.clear();
    }

    static nlohmann::json Row(std::int64_t record, std::int64_t user, const std::string& handle) {
        return {{"id", record}, {"handle", handle}, {"userId", user}};
    }
    static nlohmann::json Friend(std::int64_t record, std::int64_t user, const std::string& handle,
                                 bool online) {
        auto row = Row(record, user, handle);
        row["online"] = online;
        return row;
    }

    // Answers the last "friend/list" with these lists.
    void ReplyList(const nlohmann::json& friends, const nlohmann::json& pending = nlohmann::json::array(),
                   const nlohmann::json& requests = nlohmann::json::array()) {
        ReplyTo("friend/list",
                {{"type", "friend/list"},
                 {"data", {{"friends", friends}, {"pending", pending}, {"requests", requests}}}});
        AnswerProfiles();
    }

    // Every profile asked for so far arrives, named "Name<id>", its avatar failing to download.
    void AnswerProfiles() {
        for (const auto& frame : SentOfType("account/load")) {
            const int id = frame["id"];
            if (!answered.insert(id).second) continue;
            const std::int64_t player = frame["data"]["accountId"];
            nlohmann::json reply = {
                {"id", id},
                {"type", "account/loaded"},
                {"data", {{"id", player}, {"name", "Name" + std::to_string(player)}, {"exp", 0}}}};
            sockets->Last()->Receive(reply.dump());
            Drain();
        }
        for (std::size_t i = 0; i < https->requests.size(); ++i) {
            if (!https->requests[i].answered) https->Fail(i, "offline");
        }
        Drain();
    }

    std::set<int> answered;
};

}  // namespace Testing
