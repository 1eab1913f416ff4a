// ChatManager: takes the pushed chat lines of the three channels (everyone, the team, the game) to
// the screens that list them, and raises the main menu's unread badge of a channel whose own screen
// is not shown. Every line reaches its screens whether or not they are shown. One instance for the
// process, created on first use; it registers its push handlers then. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ChatManager {
  public:
    enum class Channel { Global, Party, Game };

    struct Line {
        std::uint32_t sender = 0;  // 0: nobody to open a profile of
        std::string name;
        std::string message;
        bool bot = false;
    };

    // A screen that lists a channel's lines; `add` finds the screen itself, so a screen that is not
    // part of the loaded scene just misses the line.
    using Add = std::function<void(const Line&)>;

    static ChatManager& Instance();

    // Adds a screen to a channel's list of screens.
    void Route(Channel channel, Add add);
    // A pushed line of the channel, from its "sender", "name", "message" (and "bot").
    void Receive(Channel channel, const Line& line);

    // The window whose being shown keeps a channel's badge down.
    static const char* BadgeWindow(Channel channel);

  private:
    ChatManager();
    std::vector<Add> routes[3];
};
