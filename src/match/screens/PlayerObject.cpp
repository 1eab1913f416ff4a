// PlayerObject: one player of the versus strip.
#include "match/screens/PlayerObject.h"

#include "social/Profile.h"

#include <algorithm>

void PlayerObject::Render(std::shared_ptr<Profile> player) {
    profile = std::move(player);
}
void PlayerObject::Render(const std::string&) {}
void PlayerObject::IncrementScore(std::int32_t points) {
    score = std::max(0, score + points);
}
void PlayerObject::RecordEffectStart() {}
