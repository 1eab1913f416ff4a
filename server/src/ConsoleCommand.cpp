// ConsoleCommand: splitting a console line into a command word and its argument.
#include "ConsoleCommand.h"

#include "AccountRules.h"

#include <charconv>

namespace Server {

// Trims the line, splits it at the first space and matches the word, with case, against the known
// commands. A blank line gives Kind::None, and a mistake gives Kind::Invalid with its explanation
// in text, so the caller learns of bad input from the result.
ConsoleCommand ConsoleCommand::Parse(std::string_view line) {
    const std::string trimmed = AccountRules::Trim(line);
    ConsoleCommand command;
    if (trimmed.empty()) return command;

    const auto space = trimmed.find(' ');
    // Without a space, find gives npos and substr takes the whole line as the word.
    const std::string word = trimmed.substr(0, space);
    const std::string argument =
        space == std::string::npos ? std::string() : AccountRules::Trim(trimmed.substr(space));

    auto invalid = [&](std::string why) {
        command.kind = Kind::Invalid;
        command.text = std::move(why);
        return command;
    };
    if (word == "message") {
        if (argument.empty()) return invalid("usage: message TEXT");
        command.kind = Kind::Message;
        command.text = argument;
        return command;
    }
    if (word == "code") {
        if (argument.empty()) return invalid("usage: code {\"code\":\"NAME\",\"gems\":50,...}");
        command.kind = Kind::Code;
        command.text = argument;
        return command;
    }
    if (word == "ban" || word == "unban") {
        std::int64_t id = 0;
        // The whole argument must be one positive number: "12x" stops before the end, "+5" does
        // not parse, and a value beyond 64 bits sets error.
        const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), id);
        if (argument.empty() || error != std::errc() || end != argument.data() + argument.size() || id <= 0)
            return invalid("usage: " + word + " USERID");
        command.kind = word == "ban" ? Kind::Ban : Kind::Unban;
        command.userId = id;
        return command;
    }
    // These two take no argument, so "quit now" is refused as unknown and does not stop the
    // server.
    if (argument.empty() && word == "bye")
        command.kind = Kind::Bye;
    else if (argument.empty() && word == "quit")
        command.kind = Kind::Quit;
    else
        return invalid("unknown command; use message TEXT, bye, ban USERID, unban USERID, code JSON or quit");
    return command;
}

}  // namespace Server
