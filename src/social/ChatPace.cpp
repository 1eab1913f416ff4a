// ChatPace: the checks in the order a player meets them.
#include "social/ChatPace.h"

#include "util/QVUtil.h"

#include <algorithm>

ChatPace::Verdict ChatPace::Offer(std::string_view text) {
    // The server refuses a line of spaces alone, so it is not shown here either.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; })) return Verdict::Empty;
    if (messagesSent > messageCap) return Verdict::Slowdown;
    if (Quarvel::QVUtil::HasBadWords(text)) return Verdict::BadWords;
    if (Characters(text) > MaxCharacters) return Verdict::TooLong;
    ++messagesSent;
    return Verdict::Accepted;
}

void ChatPace::Tick(double seconds) {
    timer += static_cast<float>(seconds);
    if (timer < static_cast<float>(messageDuration)) return;
    timer = 0;
    messagesSent = 0;
}

std::string_view ChatPace::ErrorKey(Verdict verdict) {
    switch (verdict) {
        case Verdict::Slowdown:
            return "chatslowdown";
        case Verdict::BadWords:
            return "badwords";
        case Verdict::TooLong:
            return "chatlength";
        case Verdict::Accepted:
        case Verdict::Empty:
            break;
    }
    return {};
}

std::size_t ChatPace::Characters(std::string_view utf8) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
