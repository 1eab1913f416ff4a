// AccountChecks: what the account screens check before anything is sent, the texts their response
// labels show for each refusal, and the account a login or creation reply carries. No UI here, so
// every rule can be tried on its own.
#pragma once

#include "net/APIResponse.h"
#include "persist/OnlineAccount.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace AccountChecks {

// The server's own limits; the client refuses the same, so a form it would refuse never leaves.
inline constexpr std::size_t minHandle = 3;
inline constexpr std::size_t maxHandle = 20;
inline constexpr std::size_t minPassword = 6;
inline constexpr std::size_t maxPassword = 128;
inline constexpr std::size_t maxName = 50;  // characters
inline constexpr std::size_t maxEmail = 254;
inline constexpr int earliestYear = 1900;

inline constexpr const char* loginRefused = "Invalid login credentials, please try again!";
inline constexpr const char* passwordsDiffer = "Passwords do not match!";
inline constexpr const char* birthDateInvalid = "Date of Birth is invalid";
inline constexpr const char* emailInvalid = "You must provide a valid email address";
inline constexpr const char* emailExists = "An account with that email already exists!";
inline constexpr const char* alreadyRegistered =
    "You're already registered! You cannot register twice!\n\nHow did you get here?";
inline constexpr const char* unknownError = "An unknown error occured, please contact support! Error: ";
inline constexpr const char* handleRule = "Your name must be 3 to 20 letters, digits, dots or underscores.";
inline constexpr const char* handleTaken = "That name is already taken, please pick another one.";
inline constexpr const char* namesMissing = "Please enter your first and last name.";
inline constexpr const char* nameTooLong = "Names can be at most 50 characters long.";
inline constexpr const char* passwordRule = "Your password must be 6 to 128 characters long.";
inline constexpr const char* passwordMissing = "Please enter your password.";
inline constexpr const char* replyIncomplete = "The server's answer was incomplete, please try again!";
inline constexpr const char* noAnswer = "The server did not answer, please try again!";
inline constexpr const char* profileMissing = "Your profile could not be loaded, please try again!";

// Empty when the handle may be sent, else the response label's text: the localised bad-word text, or
// the handle rule (3 to 20 letters, digits, '_' and '.', surrounding white space aside).
std::string CheckHandle(const std::string& handle);
// The text for a refused "account/create": known codes in words, any other code as received.
std::string CreateErrorText(const std::string& code);

// Empty when the login may be sent: an e-mail address with one '@' between two non-empty parts and a
// password.
std::string CheckLogin(const std::string& email, const std::string& password);

struct Registration {
    std::string firstName, lastName, email, password, passwordAgain, month, day, year;
};

struct RegistrationCheck {
    std::string message;          // empty when the registration may be sent
    nlohmann::ordered_json data;  // the request's data when it may
};

// The password pair first, then the date of birth (year, month, day, then that the day exists), then
// the names, the e-mail address and the password's length. `currentYear` is the device clock's year.
RegistrationCheck CheckRegistration(const Registration& form, int currentYear);
// The text for a refused "account/register".
std::string RegisterErrorText(const std::string& code);

// The account a login or creation reply carries: "name" a string, "token" a non-empty string,
// "userId" a non-zero unsigned 32-bit number. Nothing (and a log line naming what is wrong) otherwise.
std::optional<OnlineAccount> AccountFromReply(const Quarvel::API::APIResponse& reply);

}  // namespace AccountChecks
