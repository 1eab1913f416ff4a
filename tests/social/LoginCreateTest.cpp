// Logging in and creating a guest account: what each form sends (and refuses to send), the texts of
// every refusal, what is stored, and the way into the main menu.
#include "AccountScreens.h"

namespace {

using nlohmann::json;
using Quarvel::UI::DisableMode;
using Quarvel::UI::UIManager;
using Testing::AccountScreens;

// Presses the real form controls through the UI driver and plays the server by hand: Sent lists
// the requests of one type, and Answer feeds a reply back into the client. Login takes two round
// trips. The reply to account/login stores the account and triggers account/load, and the
// profile's reply then swaps the login window for the main menu. A created account takes the same
// path, with the register prompt in front. Later steps depend on earlier replies, so the order of
// answers within a test matters.
TEST_F(AccountScreens, ALoginStoresTheAccountLoadsTheProfileAndEntersTheMainMenu) {
    OpenLogin();
    EXPECT_FALSE(driver.IsVisible("Login/Panel/Busy"));
    LogIn("ada@example.com", "secret1");

    const auto login = Sent("account/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0]["data"], json({{"email", "ada@example.com"}, {"password", "secret1"}}));
    EXPECT_TRUE(driver.IsVisible("Login/Panel/Busy"));
    EXPECT_FALSE(Usable("Login/Panel/LoginButton"));
    EXPECT_FALSE(Usable("Login/Panel/Email"));
    EXPECT_EQ(driver.Click("Login/Panel/LoginButton"), "not interactable");
    EXPECT_EQ(Sent("account/login").size(), 1u);

    Answer("account/login",
           {{"type", "account/loggedin"},
            {"data", {{"name", "Ada"}, {"token", "t0k3n"}, {"userId", 41}, {"registered", false}}}});
    const auto saved = SavedAccount();
    EXPECT_EQ(saved.userId, 41u);
    EXPECT_EQ(saved.name, "Ada");
    EXPECT_EQ(saved.token, "t0k3n");
    const auto load = Sent("account/load");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0]["data"], json({{"accountId", 41}}));
    EXPECT_TRUE(driver.IsVisible("Login")) << "the login waits for the profile";

    AnswerProfile(41, "Ada");
    ExpectMainMenuFor("Ada");
    EXPECT_TRUE(driver.IsVisible("MainMenu/TopBar/Register")) << "a guest account may still register";
    EXPECT_FALSE(log.Mentions("t0k3n")) << "the token is never logged";

    // Back at the form later (after a logout), it is usable again.
    UIManager::Instance().ToggleWindow("Login", true, DisableMode::Others, false, 0.5f);
    Frames(1);
    EXPECT_FALSE(driver.IsVisible("Login/Panel/Busy"));
    EXPECT_TRUE(Usable("Login/Panel/LoginButton"));
}

// The first Return only moves the focus and the second one submits, so the request list is checked
// between the two key presses.
TEST_F(AccountScreens, ReturnMovesFromTheAddressToThePasswordAndThereLogsIn) {
    OpenLogin();
    ASSERT_EQ(driver.Type("Login/Panel/Email", "ada@example.com"), "");
    driver.PressKey("Return");
    // Typing goes to whatever holds the focus, not to a named field, which is what proves that
    // Return moved it to the password.
    ASSERT_EQ(driver.TypeFocused("secret1"), "") << "the password has the focus";
    EXPECT_TRUE(Sent("account/login").empty());
    driver.PressKey("Return");
    Frames(1);
    const auto login = Sent("account/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0]["data"], json({{"email", "ada@example.com"}, {"password", "secret1"}}));
}

// Same path as a guest login, but with registered set to true in the reply; that flag alone
// decides whether the main menu offers registration.
TEST_F(AccountScreens, ARegisteredLoginHidesTheRegisterButton) {
    OpenLogin();
    LogIn("ada@example.com", "secret1");
    Answer("account/login",
           {{"type", "account/loggedin"},
            {"data", {{"name", "Ada"}, {"token", "t"}, {"userId", 41}, {"registered", true}}}});
    AnswerProfile(41, "Ada");
    ExpectMainMenuFor("Ada");
    EXPECT_FALSE(driver.IsVisible("MainMenu/TopBar/Register"));
}

TEST_F(AccountScreens, ARefusedLoginSaysSoAndTheFormCanBeUsedAgainAtOnce) {
    OpenLogin();
    // The first two rows are server errors that share one text. The other three claim success but
    // cannot be used: no data at all, no token, and a userId sent as the string "41" instead of a
    // number.
    const struct {
        json reply;
        std::string text;
    } refusals[] = {
        {{{"error", "account/credentials"}}, "Invalid login credentials, please try again!"},
        {{{"error", "request/invalid"}}, "Invalid login credentials, please try again!"},
        {{{"type", "account/loggedin"}}, AccountChecks::replyIncomplete},
        {{{"type", "account/loggedin"}, {"data", {{"name", "Ada"}, {"userId", 41}}}},
         AccountChecks::replyIncomplete},
        {{{"type", "account/loggedin"}, {"data", {{"name", "Ada"}, {"token", "t"}, {"userId", "41"}}}},
         AccountChecks::replyIncomplete},
    };
    // The form is not reopened between rows, so each pass also proves that the refusal before it
    // left the form usable.
    for (const auto& refusal : refusals) {
        const auto before = Sent("account/login").size();
        LogIn("ada@example.com", "wrong");
        // Requests pile up over the loop, so the count is compared with the one taken just before:
        // the third row, for example, expects 2 to become 3.
        ASSERT_EQ(Sent("account/login").size(), before + 1) << refusal.reply.dump();
        Answer("account/login", refusal.reply);
        EXPECT_EQ(Text("Login/Panel/Response"), refusal.text) << refusal.reply.dump();
        EXPECT_FALSE(driver.IsVisible("Login/Panel/Busy"));
        EXPECT_TRUE(Usable("Login/Panel/LoginButton"));
        EXPECT_TRUE(Usable("Login/Panel/Password"));
        // A malformed success must stop before the profile request, otherwise the client would
        // load a profile for an account it has not stored.
        EXPECT_TRUE(Sent("account/load").empty());
        EXPECT_FALSE(Player::Instance().database.online.loggedIn()) << "nothing stored";
        EXPECT_EQ(SavedAccount().userId, 0u);
    }
}

TEST_F(AccountScreens, ALoginTheRulesRefuseIsNeverSent) {
    OpenLogin();
    const struct {
        std::string email, password, text;
    } cases[] = {
        {"ada.example.com", "secret1", AccountChecks::emailInvalid},
        {"", "secret1", AccountChecks::emailInvalid},
        {"ada@example.com", "", AccountChecks::passwordMissing},
    };
    // Every row is refused on the client, so no Answer is needed and the text is there right after
    // the press.
    for (const auto& c : cases) {
        LogIn(c.email, c.password);
        EXPECT_EQ(Text("Login/Panel/Response"), c.text) << c.email;
        EXPECT_TRUE(Usable("Login/Panel/LoginButton"));
    }
    // Checked once after the loop, since a request from any of the rows would still be in the
    // list.
    EXPECT_TRUE(Sent("account/login").empty());
}

// Unlike the other refusals, a ban opens the message window and does not hand the form back: the
// busy sign goes away, yet the login button stays unusable.
TEST_F(AccountScreens, ABannedAccountGetsTheMessageAndTheFormStaysInert) {
    OpenLogin();
    LogIn("banned@example.com", "secret1");
    Answer("account/login", {{"error", "account/banned"}});
    Frames(1);
    EXPECT_TRUE(driver.IsVisible("Message"));
    EXPECT_EQ(Text("Message/Panel/Header"), "Banned");
    EXPECT_EQ(Text("Message/Panel/Content"), "Your account has been banned!");
    EXPECT_FALSE(Usable("Login/Panel/LoginButton"));
    EXPECT_FALSE(driver.IsVisible("Login/Panel/Busy"));
    EXPECT_FALSE(Player::Instance().database.online.loggedIn());
}

// The login reply has already stored account 41 and its token by the time the profile is refused,
// so the refusal has to undo both. If the account stayed, the device would count as signed in to
// an account without a profile.
TEST_F(AccountScreens, ALoginWhoseProfileIsRefusedLeavesNoAccountBehind) {
    OpenLogin();
    LogIn("ada@example.com", "secret1");
    Answer("account/login",
           {{"type", "account/loggedin"},
            {"data", {{"name", "Ada"}, {"token", "t"}, {"userId", 41}, {"registered", true}}}});
    Answer("account/load", {{"error", "account/invalid"}});
    EXPECT_EQ(Text("Login/Panel/Response"), AccountChecks::profileMissing);
    EXPECT_TRUE(Usable("Login/Panel/LoginButton"));
    EXPECT_FALSE(driver.IsVisible("MainMenu"));
    EXPECT_EQ(SavedAccount().userId, 0u);
    EXPECT_TRUE(secrets->Entries().empty()) << "the token left the secret store too";
}

TEST_F(AccountScreens, AnUnansweredLoginIsGivenUpAndItsLateAnswerIgnoredOnceANewerOneIsSent) {
    OpenLogin();
    LogIn("ada@example.com", "secret1");
    // The wait is bracketed from both sides: after 17 frames the form is still busy, and after 20
    // it has given up. A change to the timeout or to the length of a frame can break either check.
    Frames(17);
    EXPECT_TRUE(driver.IsVisible("Login/Panel/Busy")) << "still waiting";
    Frames(3);
    EXPECT_EQ(Text("Login/Panel/Response"), AccountChecks::noAnswer);
    EXPECT_FALSE(driver.IsVisible("Login/Panel/Busy"));
    ASSERT_TRUE(Usable("Login/Panel/LoginButton"));

    LogIn("ada@example.com", "secret2");
    ASSERT_EQ(Sent("account/login").size(), 2u);
    // The last argument picks which request of that type is answered: 0 is the login that was
    // given up, 1 is the newer one. The old reply is a complete success, so it is ignored for its
    // age and not for its content.
    Answer("account/login",
           {{"type", "account/loggedin"}, {"data", {{"name", "Ada"}, {"token", "old"}, {"userId", 41}}}}, 0);
    EXPECT_TRUE(Sent("account/load").empty()) << "the first login's late answer is ignored";
    EXPECT_FALSE(Player::Instance().database.online.loggedIn());
    // The newer login must still be listening after the stale reply; its refusal reaching the form
    // shows that ignoring the old one did not cancel it.
    Answer("account/login", {{"error", "account/credentials"}}, 1);
    EXPECT_EQ(Text("Login/Panel/Response"), AccountChecks::loginRefused);
}

// Giving up on a creation frees the form but does not drop the request. The server may have made
// the account already, and its token arrives in this reply, so a late success is still stored.
TEST_F(AccountScreens, AnUnansweredCreationIsGivenUpButItsLateAccountStillCounts) {
    OpenCreate();
    Fill("Create/Panel/Handle", "Kestrel");
    Click("Create/Panel/CreateButton");
    // Waits past the point where the form gives up, so the reply below counts as late.
    Frames(21);
    EXPECT_EQ(Text("Create/Panel/Response"), AccountChecks::noAnswer);
    EXPECT_TRUE(Usable("Create/Panel/CreateButton"));
    Answer("account/create",
           {{"type", "account/created"}, {"data", {{"name", "Kestrel"}, {"token", "k3y"}, {"userId", 77}}}});
    EXPECT_EQ(SavedAccount().userId, 77u) << "the server made the account: the device keeps it";
    EXPECT_TRUE(driver.IsVisible("RegisterPrompt"));
}

// The exception to keeping a late creation: once another account has been stored, the late reply
// must not overwrite it, or the player would be switched from account 41 to 77.
TEST_F(AccountScreens, ALateCreationNeverReplacesTheAccountTheDeviceSignedInWithMeanwhile) {
    OpenCreate();
    Fill("Create/Panel/Handle", "Kestrel");
    Click("Create/Panel/CreateButton");
    Frames(21);
    Click("Create/Panel/Back");
    OpenLogin();
    LogIn("ada@example.com", "secret1");
    // The profile is left unanswered on purpose of order: the stored login alone is enough to
    // block the late creation.
    Answer("account/login",
           {{"type", "account/loggedin"},
            {"data", {{"name", "Ada"}, {"token", "t"}, {"userId", 41}, {"registered", true}}}});
    Answer("account/create",
           {{"type", "account/created"}, {"data", {{"name", "Kestrel"}, {"token", "k3y"}, {"userId", 77}}}});
    EXPECT_EQ(SavedAccount().userId, 41u);
    EXPECT_FALSE(driver.IsVisible("RegisterPrompt"));
}

TEST_F(AccountScreens, ACreatedAccountIsStoredAndThePromptShowsWhileTheMainMenuFills) {
    OpenCreate();
    Fill("Create/Panel/Handle", "Kestrel");
    Click("Create/Panel/CreateButton");
    // A second press before the reply makes no second account.
    EXPECT_EQ(driver.Click("Create/Panel/CreateButton"), "not interactable");
    const auto create = Sent("account/create");
    ASSERT_EQ(create.size(), 1u);
    // The whole data object is compared, so an extra field beside the handle would fail here as
    // well.
    EXPECT_EQ(create[0]["data"], json({{"handle", "Kestrel"}}));

    Answer("account/create",
           {{"type", "account/created"}, {"data", {{"name", "Kestrel"}, {"token", "k3y"}, {"userId", 77}}}});
    EXPECT_EQ(SavedAccount().userId, 77u);
    EXPECT_EQ(SavedAccount().token, "k3y");
    EXPECT_TRUE(driver.IsVisible("RegisterPrompt"));
    EXPECT_FALSE(driver.IsVisible("Create"));
    // The profile is requested as soon as the account is stored, without waiting for the player to
    // leave the prompt.
    ASSERT_EQ(Sent("account/load").size(), 1u);
    AnswerProfile(77, "Kestrel");
    EXPECT_TRUE(driver.IsVisible("RegisterPrompt")) << "the main menu fills behind the prompt";
    // The profile has arrived, but the menu stays hidden until the prompt is dismissed with the
    // play button.
    EXPECT_FALSE(driver.IsVisible("MainMenu"));

    Click("RegisterPrompt/Panel/PlayButton");
    Frames(3);
    ExpectMainMenuFor("Kestrel");
    EXPECT_TRUE(driver.IsVisible("MainMenu/TopBar/Register"));
}

TEST_F(AccountScreens, AHandleTheRulesRefuseNeverReachesTheServerAndRefusalsAreShown) {
    OpenCreate();
    // The expected text is looked up by its key, so the check holds whatever the loaded language
    // says.
    const std::string profanity =
        Quarvel::Language::Localization::Instance().GetText("createHandleProfanity");
    // The first handle would pass as a single word and gets the profanity text. "ab" has two
    // characters and "two words" contains a space; both get the general handle rule.
    for (const auto& [handle, text] :
         std::vector<std::pair<std::string, std::string>>{{"shithead", profanity},
                                                          {"ab", AccountChecks::handleRule},
                                                          {"two words", AccountChecks::handleRule}}) {
        Fill("Create/Panel/Handle", handle);
        Click("Create/Panel/CreateButton");
        EXPECT_EQ(Text("Create/Panel/Response"), text) << handle;
    }
    EXPECT_TRUE(Sent("account/create").empty());

    // Known error codes get their own texts, while "server/full" is shown as it came. In the last
    // row userId is 0, the value an empty saved account has, so it counts as an incomplete reply.
    const struct {
        json reply;
        std::string text;
    } replies[] = {
        {{{"error", "handle/taken"}}, AccountChecks::handleTaken},
        {{{"error", "handle/invalid"}}, AccountChecks::handleRule},
        {{{"error", "server/full"}}, "server/full"},
        {{{"type", "account/created"}}, AccountChecks::replyIncomplete},
        {{{"type", "account/created"}, {"data", {{"name", "K"}, {"token", "t"}, {"userId", 0}}}},
         AccountChecks::replyIncomplete},
    };
    // The handle is typed once for all the rows, so each press relies on the form keeping its text
    // and becoming usable again after a refusal.
    Fill("Create/Panel/Handle", "Kestrel");
    for (const auto& reply : replies) {
        Click("Create/Panel/CreateButton");
        Answer("account/create", reply.reply);
        EXPECT_EQ(Text("Create/Panel/Response"), reply.text) << reply.reply.dump();
        EXPECT_TRUE(driver.IsVisible("Create"));
        EXPECT_EQ(SavedAccount().userId, 0u) << "nothing stored";
    }
    // A reply without data is also written to the log as an error, besides the text shown to the
    // player.
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "There was no data!"));
    EXPECT_TRUE(Sent("account/load").empty());
}

}  // namespace
