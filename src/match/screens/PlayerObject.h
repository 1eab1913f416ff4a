// PlayerObject: one entry of the versus strip: avatar (or bot marker), name and live score with its
// own flying "+N".
#pragma once

#include "match/screens/ScoreEffect.h"

#include "platform/ui/Behaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <memory>
#include <string>

class Profile;

class PlayerObject : public Platform::Component<PlayerObject>, public ScoreEffect {
  public:
    void Render(std::shared_ptr<Profile> player);  // a person
    void Render(const std::string& name);          // a bot
    // Adds signed points (the score never goes below 0) and plays the effect.
    void IncrementScore(std::int32_t points);

    std::int64_t botId = 0;
    std::shared_ptr<Profile> profile;
    Platform::WeakRef<Platform::Image> avatar;
    Platform::WeakRef<Platform::Node> botMarker;
    Platform::WeakRef<Platform::Label> playerName;
    Platform::WeakRef<Platform::Label> scoreLabel;
    Platform::WeakRef<Platform::Label> scoreEffectLabel;
    std::int32_t score = 0;

  private:
    void RecordEffectStart();
};
