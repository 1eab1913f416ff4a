// ConsoleCommand: one line typed on the server's console, parsed.
//   message TEXT   announce TEXT to every connection
//   bye            send "bye" to every connection and close them
//   ban ID         mark an account banned;  unban ID  lifts it
//   code JSON      define a redemption code, e.g. code {"code":"SPRING","gems":50,"cap":100}
//   quit           stop the server
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Server {

struct ConsoleCommand {
    enum class Kind { None, Message, Bye, Ban, Unban, Code, Quit, Invalid };

    Kind kind = Kind::None;
    std::string text;         // Message: the announcement; Code: the definition; Invalid: why
    std::int64_t userId = 0;  // Ban, Unban

    static ConsoleCommand Parse(std::string_view line);
};

}  // namespace Server
