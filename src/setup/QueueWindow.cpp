// QueueWindow: the count poll and leaving the queue.
#include "setup/QueueWindow.h"

#include "setup/Matchmaking.h"
#include "setup/SetupWindows.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/FrameTime.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "shell/UIManager.h"

#include <fmt/format.h>

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;

namespace {

// The server's answer to a leave when the player is no longer queued (a dropped connection took them
// out, their ticket already back).
constexpr const char* NotQueued = "matchmaking/none";

}  // namespace

void QueueWindow::OnInitialized() {
    if (auto* panel = animTarget.Get()) defaultPosition = panel->AnchoredPosition();
    SetupWindows::SetAction(leaveButton.Get(), [this] { LeaveQueue(); });
}

void QueueWindow::OnWindowOpened() {
    timer = refreshRate;  // the first poll goes out on the first frame
}

Platform::Vec2 QueueWindow::BelowScreen() const {
    const Platform::Canvas* canvasRoot = GetNode().GetCanvas();
    const float height = canvasRoot ? canvasRoot->Size().y : 1920;
    return {defaultPosition.x, -height};
}

void QueueWindow::EntryAnimation(float time, std::function<void()> onDone) {
    Setup();
    AnimateBox(animTarget, &Platform::Node::AnchoredPosition, &Platform::Node::SetAnchoredPosition,
               BelowScreen(), defaultPosition, time, easeType, animation, std::move(onDone));
}

void QueueWindow::ExitAnimation(float time, std::function<void()> onDone) {
    Setup();
    AnimateBox(animTarget, &Platform::Node::AnchoredPosition, &Platform::Node::SetAnchoredPosition,
               defaultPosition, BelowScreen(), time, easeType, animation, std::move(onDone));
}

void QueueWindow::UIUpdate() {
    timer += static_cast<float>(Platform::FrameTime::Instance().Delta());
    if (timer < refreshRate || gameFound) return;
    timer = 0;
    // A request sent while the link is down would start a reconnection of its own; the link's own
    // reconnection comes back, and the next poll with it.
    if (!Quarvel::API::API::Instance().IsConnected()) return;
    PollCount();
}

void QueueWindow::PollCount() {
    Platform::WeakRef<QueueWindow> self(this);
    APIMessage(Quarvel::API::Messages::MatchmakingCount).Send([self](const APIResponse& reply) {
        auto* window = self.Get();
        if (!window || reply.isError) return;  // the next poll tries again
        const auto count = DataReader::Int64(DataReader::Data(reply), "count");
        if (!count) return;
        if (auto* label = window->playerCount.Get()) label->SetText(fmt::format("{:L}", *count));
    });
}

void QueueWindow::LeaveQueue() {
    Platform::WeakRef<QueueWindow> self(this);
    APIMessage(Quarvel::API::Messages::MatchmakingLeave).Send([self](const APIResponse& reply) {
        const bool left = !reply.isError && reply.type == Quarvel::API::Replies::MatchmakingLeft;
        if (left) Matchmaking::CopyTickets(reply);
        if (!left && !(reply.isError && reply.error == NotQueued)) {
            Platform::Log::Info("Leaving the queue refused: {}", reply.isError ? reply.error : reply.type);
            return;
        }
        if (auto* window = self.Get())
            Quarvel::UI::UIManager::Instance().ToggleWindow(window, false, Quarvel::UI::DisableMode::None,
                                                            true, fadeTime);
    });
}
