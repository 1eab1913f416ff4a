// Frames of the two longest lists on the shipped phone scene while a finger scrolls them, each timed
// on its own (updates, layout and the full software render at 1080 × 2340): "Chat" with 1,000 lines
// pushed as "chat/global" (short and wrapping lines, a bot's every fifth), and "Friends" with 500
// friends from the server's list, their profiles and avatars loaded. Each pass is a run of drags,
// each followed by its glide, up the list and back down; the least disturbed pass counts. The rows
// under each list are counted too: a few pooled rows, not one per entry.
// Baseline in the same run: a full software render of the empty background at the same size.
#include "BenchReport.h"
#include "PhoneScene.h"

#include "social/ChatWindow.h"
#include "social/FriendsWindow.h"

#include "platform/ui/EventSystem.h"

#include <cstdio>
#include <string>

namespace {

constexpr int passCount = 3, dragsPerWay = 6;

// Drags a finger over the view by `distance` (canvas units, up positive) in steps of a frame, lets
// go, and times every frame until the glide is over.
void Drag(Bench::PhoneScene& phone, Platform::ScrollView& view, float distance, Bench::FrameTimes& times) {
    auto& events = phone.Scene().GetCanvas().Events();
    const Platform::Vec2 centre = view.GetNode().WorldCenter();
    constexpr int steps = 12;
    Platform::Vec2 at = centre - Platform::Vec2{0, distance / 2};
    events.PointerDown(1, at);
    times.ms.push_back(phone.Frame());
    for (int i = 0; i < steps; ++i) {
        at = at + Platform::Vec2{0, distance / steps};
        events.PointerMove(1, at);
        times.ms.push_back(phone.Frame());
    }
    events.PointerUp(1, at);
    for (int i = 0; i < 90 && view.Velocity() != Platform::Vec2{}; ++i) times.ms.push_back(phone.Frame());
}

// Passes of drags up the list and back down; the pass with the lowest p99.
Bench::BestPass Scroll(Bench::PhoneScene& phone, Platform::ScrollView& view) {
    Bench::BestPass passes;
    for (int pass = 0; pass < passCount; ++pass) {
        Bench::FrameTimes times;
        for (int i = 0; i < dragsPerWay; ++i) Drag(phone, view, -700, times);  // towards the top
        for (int i = 0; i < dragsPerWay; ++i) Drag(phone, view, 700, times);
        passes.Add(std::move(times));
    }
    return passes;
}

std::size_t ActiveChildren(const Platform::Node* node) {
    std::size_t count = 0;
    if (node)
        for (const auto& child : node->Children()) count += child->ActiveSelf() ? 1 : 0;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    // `--screenshots FOLDER`: each list as the scrolling starts, to check what is drawn.
    const std::string shots = Bench::ScreenshotFolder(argc, argv);
    Bench::PhoneScene phone;
    if (!phone.Ready()) {
        std::fprintf(stderr, "the phone scene did not load\n");
        return 1;
    }
    phone.reply = [](const std::string& type, const nlohmann::json&) -> std::optional<nlohmann::json> {
        if (type != "friend/list") return std::nullopt;
        nlohmann::json friends = nlohmann::json::array();
        for (int i = 0; i < 500; ++i)
            friends.push_back({{"id", 4294967296LL + i},
                               {"userId", 2000 + i},
                               {"handle", "friend_" + std::to_string(i)},
                               {"online", i % 3 == 0}});
        return nlohmann::json{{"type", "friend/list"},
                              {"data",
                               {{"friends", friends},
                                {"pending", nlohmann::json::array()},
                                {"requests", nlohmann::json::array()}}}};
    };
    phone.SignIn();
    auto& ui = Quarvel::UI::UIManager::Instance();

    // The chat, its lines pushed while it shows.
    ui.ToggleWindow("Chat", true, Quarvel::UI::DisableMode::Others, false, 0.5f);
    phone.Frames(60);
    for (int i = 0; i < 1000; ++i) {
        const std::string line =
            i % 4 == 1 ? "Just got 9 in a row in Science, the space questions are tough tonight, "
                         "anyone else stuck on the moons one? line " +
                             std::to_string(i)
                       : "gg everyone, line " + std::to_string(i);
        phone.Push("chat/global", {{"sender", 5000 + i % 40},
                                   {"name", "Player" + std::to_string(i % 40)},
                                   {"message", line},
                                   {"bot", i % 5 == 0}});
        if (i % 50 == 49) phone.Frames(1);
    }
    phone.Frames(60);
    auto* chat = ui.GetWindow<ChatWindow>("Chat");
    if (!chat || !chat->scroll.Get() || chat->LineCount() != 1000) {
        std::fprintf(stderr, "the chat did not take its lines (%zu)\n", chat ? chat->LineCount() : 0);
        return 1;
    }
    if (!shots.empty()) phone.Renderer().Screenshot(phone.Scene().GetCanvas(), nullptr, shots + "/chat.png");
    const auto chatScroll = Scroll(phone, *chat->scroll);
    const std::size_t chatRows = ActiveChildren(chat->lines.Get());

    // The friends screen asks for its list on opening; profiles and avatars follow.
    ui.ToggleWindow("Friends", true, Quarvel::UI::DisableMode::Others, false, 0.5f);
    phone.Frames(120);
    auto* friends = ui.GetWindow<FriendsWindow>("Friends");
    auto* content = friends ? friends->friendParent.Get() : nullptr;
    auto* friendView =
        content && content->Parent() ? content->Parent()->GetComponent<Platform::ScrollView>() : nullptr;
    if (!friendView || friends->Friends().size() != 500) {
        std::fprintf(stderr, "the friends screen did not take its list\n");
        return 1;
    }
    if (!shots.empty())
        phone.Renderer().Screenshot(phone.Scene().GetCanvas(), nullptr, shots + "/friends.png");
    const auto friendScroll = Scroll(phone, *friendView);
    const std::size_t friendRows = ActiveChildren(content);

    const auto empty = Bench::BestEmptyBackground(passCount, chatScroll.best.ms.size());
    std::printf(
        "list_scroll: chat %zu lines on %zu rows, %zu frames; friends %zu on %zu rows, %zu frames (the best "
        "of %d passes each)\n",
        chat->LineCount(), chatRows, chatScroll.frames, friends->Friends().size(), friendRows,
        friendScroll.frames, passCount);
    Bench::ReportFrames("list_scroll.chat", chatScroll.best, empty);
    Bench::ReportFrames("list_scroll.friends", friendScroll.best, empty);
    Bench::Report("list_scroll.empty_background_p99", empty.P99(), "ms", "baseline");
    // Pooled: the rows shown are the view's worth, whatever the length of the list.
    return chatRows > 0 && chatRows <= 16 && friendRows > 0 && friendRows <= 16 ? 0 : 1;
}
