// Registering a guest account: the prompt after creation, each bad field's text, the server's
// refusals, and the way back to the main menu without the register button.
#include "AccountScreens.h"

#include "social/AccountFlow.h"
#include "social/ProfileManager.h"

namespace {

using nlohmann::json;
using Testing::AccountScreens;

// Drives the registration screens as a signed-in guest, addressing fields and buttons by their
// path in the window tree. SetUp leaves the guest on the prompt, OpenRegister goes on to the form,
// and FillForm types in a whole Registration. Good supplies one that passes the form's checks, so
// a test can spoil a single part of it. What the client sent is read with Sent, and Answer plays
// the server's reply.
class Registering : public AccountScreens {
  protected:
    // A guest signed in on this device, its profile on the main menu, on the prompt that follows a
    // creation.
    void SetUp() override {
        AccountScreens::SetUp();
        OnlineAccount guest;
        guest.name = "Kestrel";
        guest.userId = 77;
        guest.token = "k3y";
        // The registration test reads this account back at its end and expects the same token,
        // k3y.
        ASSERT_TRUE(AccountFlow::StoreAccount(guest));
        // The profile is requested first so that AnswerProfile has a request to reply to; the
        // callback then fills the main menu with it.
        ProfileManager::Instance().GetProfile(
            77, [](std::shared_ptr<Profile> profile) { AccountFlow::FillMainMenu(profile, true); });
        AnswerProfile(77, "Kestrel");
        AccountFlow::Open("RegisterPrompt");
        Frames(1);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the prompt.
        ASSERT_TRUE(driver.IsVisible("RegisterPrompt"));
    }
    // ASSERT macros return from the function they stand in, so this helper has to return void.
    void OpenRegister() {
        Click("RegisterPrompt/Panel/RegisterButton");
        ASSERT_TRUE(driver.IsVisible("Register"));
        EXPECT_FALSE(driver.IsVisible("RegisterPrompt"));
    }
    // Writes all eight fields, empty values included, so nothing typed by an earlier case stays on
    // the form.
    void FillForm(const AccountChecks::Registration& form) {
        Fill("Register/Panel/Form/Content/FirstName", form.firstName);
        Fill("Register/Panel/Form/Content/LastName", form.lastName);
        Fill("Register/Panel/Form/Content/Email", form.email);
        Fill("Register/Panel/Form/Content/Password", form.password);
        Fill("Register/Panel/Form/Content/PasswordAgain", form.passwordAgain);
        Fill("Register/Panel/Form/Content/Month", form.month);
        Fill("Register/Panel/Form/Content/Day", form.day);
        Fill("Register/Panel/Form/Content/Year", form.year);
    }
    static AccountChecks::Registration Good() {
        // The month comes before the day: 5, 17 and 1990 are sent as 1990-05-17.
        return {"Ada", "Lovelace", "ada@example.com", "secret1", "secret1", "5", "17", "1990"};
    }
};

TEST_F(Registering, PlayingAsAGuestEntersTheMainMenuWithTheRegisterButton) {
    Click("RegisterPrompt/Panel/PlayButton");
    Frames(3);
    ExpectMainMenuFor("Kestrel");
    EXPECT_TRUE(driver.IsVisible("MainMenu/TopBar/Register"));
}

TEST_F(Registering, EachBadFieldShowsItsTextAndSendsNothing) {
    OpenRegister();
    // Each row's lambda captures nothing and so converts to the plain function pointer. The short
    // password is put in both password fields, since otherwise the two would differ and the form
    // could show passwordsDiffer instead.
    const struct {
        const char* name;
        void (*change)(AccountChecks::Registration&);
        std::string text;
    } cases[] = {
        {"passwords", [](AccountChecks::Registration& f) { f.passwordAgain = "secret2"; },
         AccountChecks::passwordsDiffer},
        {"year", [](AccountChecks::Registration& f) { f.year = "2027"; }, AccountChecks::birthDateInvalid},
        {"31 February", [](AccountChecks::Registration& f) { f.month = "2", f.day = "31"; },
         AccountChecks::birthDateInvalid},
        {"empty day", [](AccountChecks::Registration& f) { f.day = ""; }, AccountChecks::birthDateInvalid},
        {"no name", [](AccountChecks::Registration& f) { f.firstName = ""; }, AccountChecks::namesMissing},
        {"no @", [](AccountChecks::Registration& f) { f.email = "ada.example.com"; },
         AccountChecks::emailInvalid},
        {"short password", [](AccountChecks::Registration& f) { f.password = f.passwordAgain = "12345"; },
         AccountChecks::passwordRule},
    };
    for (const auto& c : cases) {
        // A fresh good form for each case keeps the faults from adding up, so the text shown
        // belongs to this row's change alone.
        auto form = Good();
        c.change(form);
        FillForm(form);
        Click("Register/Panel/RegisterButton");
        EXPECT_EQ(Text("Register/Panel/Form/Content/Response"), c.text) << c.name;
    }
    // Checked once after the loop, this covers all seven rows.
    EXPECT_TRUE(Sent("account/register").empty());
}

TEST_F(Registering, ServerRefusalsShowTheirTextsAndTheFormStaysOpen) {
    OpenRegister();
    FillForm(Good());
    // The first four codes have a text of their own. The last one shows the general text, which
    // ends with the code itself.
    const std::pair<std::string, std::string> refusals[] = {
        {"email/exists", "An account with that email already exists!"},
        {"email/invalid", "You must provide a valid email address"},
        {"error/registered",
         "You're already registered! You cannot register twice!\n\nHow did you get here?"},
        {"dob/invalid", "Date of Birth is invalid"},
        {"account/invalid", "An unknown error occured, please contact support! Error: account/invalid"},
    };
    for (const auto& [code, text] : refusals) {
        // The form is not filled in again between refusals, so each pass also needs the button to
        // be usable after the previous reply.
        Click("Register/Panel/RegisterButton");
        Answer("account/register", {{"error", code}});
        EXPECT_EQ(Text("Register/Panel/Form/Content/Response"), text) << code;
        EXPECT_TRUE(driver.IsVisible("Register"));
    }
    EXPECT_EQ(Sent("account/register").size(), std::size(refusals));
}

TEST_F(Registering, AGoodFormRegistersEntersTheMainMenuAndTheRegisterButtonGoes) {
    OpenRegister();
    FillForm(Good());
    Click("Register/Panel/RegisterButton");
    // The driver's own Click returns its refusal as text, which lets the test expect a blocked
    // click.
    EXPECT_EQ(driver.Click("Register/Panel/RegisterButton"), "not interactable") << "until the reply";
    const auto sent = Sent("account/register");
    ASSERT_EQ(sent.size(), 1u) << "one registration at a time";
    // The repeated password is not part of the message. The three date fields become one text,
    // padded with zeros and set to midnight.
    EXPECT_EQ(sent[0]["data"], json({{"firstName", "Ada"},
                                     {"lastName", "Lovelace"},
                                     {"email", "ada@example.com"},
                                     {"password", "secret1"},
                                     {"dob", "1990-05-17 00:00:00"}}));
    Answer("account/register", {{"type", "account/registered"}});
    Frames(3);
    ExpectMainMenuFor("Kestrel");
    EXPECT_FALSE(driver.IsVisible("MainMenu/TopBar/Register"));
    EXPECT_EQ(SavedAccount().token, "k3y") << "the stored account is unchanged";
    EXPECT_EQ(Text("Register/Panel/Form/Content/Password"), "") << "no password stays on the form";
}

TEST_F(Registering, AnUnansweredRegistrationIsGivenUp) {
    OpenRegister();
    FillForm(Good());
    Click("Register/Panel/RegisterButton");
    // No Answer is given here, so the wait has to end by itself. The form then shows noAnswer and
    // frees the button, which stays blocked while a reply is awaited.
    Frames(21);
    EXPECT_EQ(Text("Register/Panel/Form/Content/Response"), AccountChecks::noAnswer);
    EXPECT_TRUE(Usable("Register/Panel/RegisterButton"));
}

TEST_F(Registering, BackLeadsToThePrompt) {
    OpenRegister();
    Click("Register/Panel/Back");
    EXPECT_TRUE(driver.IsVisible("RegisterPrompt"));
    EXPECT_FALSE(driver.IsVisible("Register"));
}

}  // namespace
