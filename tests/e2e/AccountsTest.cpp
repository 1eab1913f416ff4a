// The account screens end to end: the real client, headless, against a real vorlo-server. A new
// player makes a guest account and registers it, restarts signed in, logs out and logs in again with
// e-mail and password; another plays as a guest at once.
#include "ClientRun.h"

#include "persist/Player.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

class Accounts : public Testing::ClientRun {
  protected:
    // The save file's account as the client left it, the token taken from the secret store.
    OnlineAccount StoredAccount(const std::string& dataDir) {
        Platform::Settings::Instance().Set("dataDir", dataDir);  // the secret store keeps one set per folder
        Player saved(dataDir + "/savedata.qvd");
        saved.Load();
        return saved.database.online;
    }

    // What the options screen's log-out does: the server forgets the token, the device the account.
    void LogOut(const std::string& dataDir) {
        const OnlineAccount account = StoredAccount(dataDir);
        ASSERT_TRUE(Connect());
        const auto authorized =
            Request("account/auth", {{"userId", account.userId}, {"token", account.token}});
        ASSERT_TRUE(authorized && authorized->type == "account/authorized")
            << (authorized ? authorized->raw : "");
        Request("account/logout");
        API::Instance().Disconnect(false);
        Player saved(dataDir + "/savedata.qvd");
        saved.Load();
        saved.ClearAccount();
        ASSERT_TRUE(saved.Save());
    }
};

TEST_F(Accounts, ANewPlayerRegistersRestartsSignedInLogsOutAndLogsInAgain) {
    const std::string dataDir = server.DataDir() + "/client/data";
    const std::string created = RunClient("CreateAndRegister.script", dataDir);
    EXPECT_EQ(created.find("secret1"), std::string::npos) << "no password in the log";
    const auto file = nlohmann::json::parse(Testing::ReadWholeFile(dataDir + "/savedata.qvd"));
    EXPECT_EQ(file["online"]["name"], "Kestrel");
    EXPECT_NE(file["online"]["userId"], 0);
    EXPECT_EQ(file["online"]["token"], "") << "the token lives in the secret store";
    const OnlineAccount account = StoredAccount(dataDir);
    ASSERT_TRUE(account.loggedIn());
    EXPECT_EQ(created.find(account.token), std::string::npos) << "no token in the log";

    RunClient("SignedInAgain.script", dataDir);

    LogOut(dataDir);
    const std::string loggedIn = RunClient("LogIn.script", dataDir);
    EXPECT_EQ(loggedIn.find("secret1"), std::string::npos);
    EXPECT_EQ(loggedIn.find("wrong!!"), std::string::npos);
    const OnlineAccount again = StoredAccount(dataDir);
    EXPECT_EQ(again.userId, account.userId) << "the same account";
    EXPECT_NE(again.token, account.token) << "with a token of its own";

    RunClient("SignedInAgain.script", dataDir);
}

TEST_F(Accounts, AGuestPlaysAtOnceAndIsOfferedRegistering) {
    RunClient("GuestPlays.script", server.DataDir() + "/client/data");
}

TEST_F(Accounts, AGuestRegistersFromTheMainMenuLogsOutAndLogsInWithTheNewAddress) {
    const std::string dataDir = server.DataDir() + "/client/data";
    RunClient("GuestRegistersFromMenu.script", dataDir);
    EXPECT_FALSE(StoredAccount(dataDir).loggedIn()) << "the log-out removed the account";
    RunClient("LogInAsGrace.script", dataDir);
    EXPECT_TRUE(StoredAccount(dataDir).loggedIn());
}

}  // namespace
