// VersusModeWindow: the strip of players and their live scores.
#include "match/screens/VersusModeWindow.h"

#include "match/GameManager.h"

#include "persist/Player.h"
#include "platform/core/Log.h"
#include "social/ProfileManager.h"

#include <algorithm>

// Builds the strip by cloning an entry template for each player, then routes points to the entries
// by id. Clear and RenderPlayers work as a pair: rendering only appends, so a second call without
// Clear leaves the old entries beside the new ones. Both bots and people pass through MakeEntry,
// which picks the row.
void VersusModeWindow::RevealOtherAnswers() {
    GameQuestionWindow::RevealOtherAnswers();
}

void VersusModeWindow::Clear() {
    for (const auto& entry : playerObjects) {
        if (auto* player = entry.Get()) player->GetNode().Destroy();
    }
    playerObjects.clear();
    ++stripSerial;
}

PlayerObject* VersusModeWindow::MakeEntry() {
    auto* templ = playerTemplate.Get();
    auto* parent = playerParent.Get();
    if (!templ || !parent) {
        Platform::Log::Error("Question screen {} has no player template or parent", id);
        return nullptr;
    }
    auto* second = playerSecondRow.Get();
    // Counts only entries that still exist, as the list keeps weak references. Rows therefore fill
    // in order of arrival, and a late profile goes wherever there is room.
    const auto live = static_cast<std::size_t>(std::count_if(playerObjects.begin(), playerObjects.end(),
                                                             [](const auto& entry) { return entry.Get(); }));
    if (second && live >= firstRowSize) parent = second;
    auto* entry = templ->GetNode().Instantiate(*parent).GetComponent<PlayerObject>();
    if (entry) playerObjects.emplace_back(entry);
    return entry;
}

void VersusModeWindow::RenderPlayers() {
    auto members = Trivia::GameManager::Instance().Players();
    const auto local = ProfileManager::Instance().LocalProfile();
    // Without a loaded local profile the stored user id still puts the local player first.
    const std::int64_t localId = local ? local->id : Player::Instance().database.online.userId;
    // False sorts before true, so the local person leads and the stable sort keeps the others in
    // order. The bot test stops a bot with the same number from taking that place.
    std::stable_sort(members.begin(), members.end(), [localId](const GameMember& a, const GameMember& b) {
        return (a.userId != localId || a.bot) < (b.userId != localId || b.bot);
    });
    // More than a row holds splits the room in halves, so both rows read at the same size.
    const auto perRow = static_cast<std::size_t>(std::max(1, playersPerRow));
    const bool split = playerSecondRow.Get() && members.size() > perRow;
    // The first row takes the odd one: with four per row, seven players split into 4 and 3, five
    // into 3 and 2.
    firstRowSize = split ? (members.size() + 1) / 2 : members.size();
    if (auto* second = playerSecondRow.Get()) second->SetActive(split);
    Platform::WeakRef<VersusModeWindow> self(this);
    const int serial = stripSerial;
    for (const auto& member : members) {
        if (member.bot) {
            if (auto* entry = MakeEntry()) {
                entry->botId = member.userId;
                entry->Render(member.name);
            }
            continue;
        }
        // A person's entry waits for the profile, so slow profiles join the strip later; the avatar
        // follows into the entry when it arrives.
        ProfileManager::Instance().GetProfile(
            member.userId,
            [self, serial](std::shared_ptr<Profile> profile) {
                auto* screen = self.Get();
                if (!screen || screen->stripSerial != serial || !profile) return;
                if (auto* entry = screen->MakeEntry()) entry->Render(profile);
            },
            false, true);
    }
}

void VersusModeWindow::IncrementPlayerScore(std::int64_t playerId, std::int32_t points, bool bot) {
    for (const auto& entry : playerObjects) {
        auto* player = entry.Get();
        if (!player) continue;
        // Bots and people may share a number, so a bot matches only an entry without a profile.
        const bool match = bot ? (!player->profile && player->botId == playerId)
                               : (player->profile && player->profile->id == playerId);
        if (match) player->IncrementScore(points);
    }
}
