// The account forms' rules: what is refused before anything is sent (and with which text), the
// request a good registration makes, the texts of the server's refusals, and which login or creation
// replies carry a usable account.
#include "social/AccountChecks.h"

#include "locale/Localization.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using AccountChecks::Registration;

// Checks the account forms and replies mostly through tables: a row changes a good form or gives
// one input, and a loop compares the resulting message with the expected text. An empty message
// means the input was accepted. Form fields are text as typed, here ending in month, day and year,
// so "5", "17", "1990" stands for 17 May 1990. The current year is handed to the registration
// check as an argument, which keeps the results independent of the real date.
Registration GoodForm() {
    return {"Ada", "Lovelace", "ada@example.com", "secret1", "secret1", "5", "17", "1990"};
}

TEST(AccountChecks, ARegistrationIsRefusedWithTheTextOfItsFirstFault) {
    const std::string dob = AccountChecks::birthDateInvalid;
    // Each row names its case, changes the good form and gives the text expected. The dates cover
    // both numbers outside their range and days that do not exist in their month, such as 31
    // April, along with text that is no whole number. All of these must end in the same birth date
    // message rather than in an exception or a wrapped value.
    const struct {
        const char* name;
        std::function<void(Registration&)> change;
        std::string message;
    } cases[] = {
        {"one character differs", [](Registration& f) { f.passwordAgain = "secret2"; },
         "Passwords do not match!"},
        {"passwords first, whatever the dates",
         [](Registration& f) {
             // Only the case of one letter differs, so the comparison must be case-sensitive. The
             // year and the empty day would each be refused on their own, so this row also fixes
             // the order: passwords are compared before the date is looked at.
             f.passwordAgain = "Secret1";
             f.year = "1899";
             f.day = "";
         },
         "Passwords do not match!"},
        {"year 1899", [](Registration& f) { f.year = "1899"; }, dob},
        {"next year", [](Registration& f) { f.year = "2027"; }, dob},
        {"month 0", [](Registration& f) { f.month = "0"; }, dob},
        {"month 13", [](Registration& f) { f.month = "13"; }, dob},
        {"day 0", [](Registration& f) { f.day = "0"; }, dob},
        {"day 32", [](Registration& f) { f.day = "32"; }, dob},
        {"31 February", [](Registration& f) { f.month = "2", f.day = "31"; }, dob},
        {"29 February 2001", [](Registration& f) { f.month = "2", f.day = "29", f.year = "2001"; }, dob},
        {"31 April", [](Registration& f) { f.month = "4", f.day = "31"; }, dob},
        {"an empty day", [](Registration& f) { f.day = ""; }, dob},
        {"a year in words", [](Registration& f) { f.year = "nineteen"; }, dob},
        {"a fraction", [](Registration& f) { f.month = "5.5"; }, dob},
        {"a number past int", [](Registration& f) { f.year = "99999999999999999999"; }, dob},
        {"no first name", [](Registration& f) { f.firstName = "  "; }, AccountChecks::namesMissing},
        {"no last name", [](Registration& f) { f.lastName = ""; }, AccountChecks::namesMissing},
        {"a 10 kB name", [](Registration& f) { f.lastName = std::string(10'240, 'x'); },
         AccountChecks::nameTooLong},
        {"51 characters", [](Registration& f) { f.firstName = std::string(51, 'x'); },
         AccountChecks::nameTooLong},
        {"no @", [](Registration& f) { f.email = "ada.example.com"; }, AccountChecks::emailInvalid},
        {"nothing before @", [](Registration& f) { f.email = "@example.com"; }, AccountChecks::emailInvalid},
        {"nothing after @", [](Registration& f) { f.email = "ada@"; }, AccountChecks::emailInvalid},
        {"two @", [](Registration& f) { f.email = "ada@b@example.com"; }, AccountChecks::emailInvalid},
        {"a space inside", [](Registration& f) { f.email = "a da@example.com"; },
         AccountChecks::emailInvalid},
        {"a 10 kB address", [](Registration& f) { f.email = std::string(10'240, 'a') + "@example.com"; },
         AccountChecks::emailInvalid},
        {"a short password", [](Registration& f) { f.password = f.passwordAgain = "12345"; },
         AccountChecks::passwordRule},
        {"a 10 kB password", [](Registration& f) { f.password = f.passwordAgain = std::string(10'240, 'p'); },
         AccountChecks::passwordRule},
    };
    for (const auto& c : cases) {
        // A fresh form for each row keeps one row's fault from hiding the next one's.
        Registration form = GoodForm();
        c.change(form);
        // 2026 is the latest year accepted, which is what makes 2027 "next year" in the table.
        const auto checked = AccountChecks::CheckRegistration(form, 2026);
        EXPECT_EQ(checked.message, c.message) << c.name;
        // A refusal must leave the data null as well as set a message, so a caller has no
        // half-built request to send.
        EXPECT_TRUE(checked.data.is_null()) << c.name << ": nothing to send";
    }
}

TEST(AccountChecks, AGoodRegistrationSendsTheFieldsAsTypedAndTheBirthdayAtMidnight) {
    Registration form = GoodForm();
    form.firstName = " Ada ";  // the server trims; the client sends what was typed
    auto checked = AccountChecks::CheckRegistration(form, 2026);
    EXPECT_EQ(checked.message, "");
    // The repeated password is not part of the request, and the month is padded to two digits, "5"
    // becoming "05". Comparing ordered JSON also fixes the order of the fields.
    EXPECT_EQ(checked.data, nlohmann::ordered_json({{"firstName", " Ada "},
                                                    {"lastName", "Lovelace"},
                                                    {"email", "ada@example.com"},
                                                    {"password", "secret1"},
                                                    {"dob", "1990-05-17 00:00:00"}}));

    // The edges that pass: 1900, December 31, this year, a leap day, 50 characters.
    const std::function<void(Registration&)> passing[] = {
        [](Registration& f) { f.year = "1900", f.month = "12", f.day = "31"; },
        [](Registration& f) { f.year = "2026", f.month = "01", f.day = "01"; },
        [](Registration& f) { f.year = "2000", f.month = "2", f.day = "29"; },
        [](Registration& f) { f.firstName = std::string(50, 'x'); },
        [](Registration& f) { f.lastName = "Ĳsselmeer-Ünal"; },
    };
    // Most of these edges sit right beside a refused case of the test above: 1900 against 1899,
    // 2026 against 2027, 29 February 2000 against 2001, and 50 characters against 51. The year
    // 2000 is a leap year because it divides by 400. The last row shows that names may hold
    // letters outside ASCII.
    for (std::size_t i = 0; i < std::size(passing); ++i) {
        form = GoodForm();
        passing[i](form);
        checked = AccountChecks::CheckRegistration(form, 2026);
        EXPECT_EQ(checked.message, "") << "case " << i;
        EXPECT_TRUE(checked.data.is_object()) << "case " << i;
    }
    form = GoodForm();
    form.year = "1900", form.month = "12", form.day = "31";
    // The message alone would not show a wrongly built date, so the lowest year is also checked in
    // the data.
    EXPECT_EQ(AccountChecks::CheckRegistration(form, 2026).data["dob"], "1900-12-31 00:00:00");
}

TEST(AccountChecks, HandlesFollowTheServersRuleAndBlockedWordsGetTheLocalisedText) {
    const std::string profanity =
        Quarvel::Language::Localization::Instance().GetText("createHandleProfanity");
    // An empty message means the handle is accepted, so an empty text here would make the blocked
    // rows expect acceptance.
    ASSERT_FALSE(profanity.empty());
    // Twenty characters pass and 21 do not, and two are too few. Spaces around a handle are
    // tolerated, while one inside is refused. Letters outside ASCII are refused here, unlike in
    // names. A blocked word is also found inside a longer one, as in the row without a space.
    const struct {
        std::string handle;
        std::string message;
    } cases[] = {
        {"Kestrel", ""},
        {" a.b_3 ", ""},
        {std::string(20, 'z'), ""},
        {"ab", AccountChecks::handleRule},
        {std::string(21, 'z'), AccountChecks::handleRule},
        {std::string(10'240, 'z'), AccountChecks::handleRule},
        {"", AccountChecks::handleRule},
        {"with space", AccountChecks::handleRule},
        {"semi;colon", AccountChecks::handleRule},
        {"Ünal", AccountChecks::handleRule},
        {"bigshitter", profanity},
        {"shit head", profanity},  // the bad word wins over the rule
    };
    for (const auto& c : cases) EXPECT_EQ(AccountChecks::CheckHandle(c.handle), c.message) << c.handle;
}

TEST(AccountChecks, LoginsNeedAnAddressAndAPassword) {
    // A login only needs some password: a single character passes here, though registration
    // refuses "12345" as too short.
    EXPECT_EQ(AccountChecks::CheckLogin("ada@example.com", "x"), "");
    EXPECT_EQ(AccountChecks::CheckLogin(" ada@example.com ", "x"), "") << "the server trims the address";
    EXPECT_EQ(AccountChecks::CheckLogin("ada", "secret1"), AccountChecks::emailInvalid);
    // With both fields empty the address is reported, so it is checked before the password.
    EXPECT_EQ(AccountChecks::CheckLogin("", ""), AccountChecks::emailInvalid);
    EXPECT_EQ(AccountChecks::CheckLogin("ada@example.com", ""), AccountChecks::passwordMissing);
}

TEST(AccountChecks, EveryRefusalOfTheServerHasItsText) {
    // The trailing underscore is needed because register is a reserved word in C++. Codes without
    // a text of their own are appended to the general support message, so the empty code gives a
    // text that ends right after "Error: ".
    const std::pair<std::string, std::string> register_[] = {
        {"email/exists", "An account with that email already exists!"},
        {"email/invalid", "You must provide a valid email address"},
        {"error/registered",
         "You're already registered! You cannot register twice!\n\nHow did you get here?"},
        {"dob/invalid", "Date of Birth is invalid"},
        {"password/invalid", AccountChecks::passwordRule},
        {"name/invalid", AccountChecks::namesMissing},
        {"account/invalid", "An unknown error occured, please contact support! Error: account/invalid"},
        {"request/invalid", "An unknown error occured, please contact support! Error: request/invalid"},
        {"", "An unknown error occured, please contact support! Error: "},
    };
    for (const auto& [code, text] : register_)
        EXPECT_EQ(AccountChecks::RegisterErrorText(code), text) << code;

    const std::pair<std::string, std::string> create[] = {
        {"handle/invalid", AccountChecks::handleRule},
        {"handle/taken", AccountChecks::handleTaken},
        {"request/invalid", "request/invalid"},  // unknown codes show as received
        {"server/busy", "server/busy"},
    };
    for (const auto& [code, text] : create) EXPECT_EQ(AccountChecks::CreateErrorText(code), text) << code;
}

TEST(AccountChecks, OnlyAReplyWithNameTokenAndUserIdCarriesAnAccount) {
    // Must exist before the first frame is read, since the check at the end looks for an error
    // logged during the loop.
    Testing::LogCapture log;
    const auto read = [](const std::string& frame) {
        return AccountChecks::AccountFromReply(Quarvel::API::APIResponse::Parse(frame));
    };
    // The id is 2^32 - 1, the largest that fits in 32 unsigned bits, so it must come through
    // without turning negative or being cut.
    const auto account = read(
        R"({"id":1,"type":"account/created","data":{"name":"Kestrel","token":"t0k","userId":4294967295}})");
    // Stops the test here if there is no account, since the lines below dereference it.
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name, "Kestrel");
    EXPECT_EQ(account->token, "t0k");
    EXPECT_EQ(account->userId, 4294967295u);

    // Each frame lacks, empties or mistypes something an account needs. The id must be a JSON
    // number from 1 to 4294967295; the text "5" does not count. Values outside that range have to
    // be refused before they are narrowed: cut to 32 bits, 4294967296 would become 0 and -5 would
    // become 4294967291, which looks like a real id.
    for (const char* frame : {
             R"({"id":1,"type":"account/created"})",
             R"({"id":1,"type":"account/created","data":{}})",
             R"({"id":1,"type":"account/created","data":{"token":"t","userId":5}})",
             R"({"id":1,"type":"account/created","data":{"name":"K","userId":5}})",
             R"({"id":1,"type":"account/created","data":{"name":"K","token":"","userId":5}})",
             R"({"id":1,"type":"account/created","data":{"name":"K","token":"t"}})",
             R"({"id":1,"type":"account/created","data":{"name":"K","token":"t","userId":0}})",
             R"({"id":1,"type":"account/created","data":{"name":"K","token":"t","userId":-5}})",
             R"({"id":1,"type":"account/created","data":{"name":"K","token":"t","userId":4294967296}})",
             R"({"id":1,"type":"account/created","data":{"name":"K","token":"t","userId":"5"}})",
             R"({"id":1,"type":"account/created","data":{"name":7,"token":"t","userId":5}})",
             R"({"id":1,"type":"account/created","data":{"name":"K","token":["t"],"userId":5}})",
         }) {
        EXPECT_FALSE(read(frame)) << frame;
    }
    // Looked up once after the loop, so it shows that at least one of the frames logged this
    // error, not which one.
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "There was no data!"));
}

}  // namespace
