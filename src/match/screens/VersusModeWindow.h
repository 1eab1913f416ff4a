// VersusModeWindow: the question screen of every mode but Battle ("VersusQuestion"): the question
// screen with a strip of every player of the match and that player's live score.
#pragma once

#include "match/screens/GameQuestionWindow.h"
#include "match/screens/PlayerObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VersusModeWindow : public Platform::Component<VersusModeWindow, GameQuestionWindow> {
  public:
    void RevealOtherAnswers() override;

    // Destroys every entry of the strip.
    void Clear();
    // The controller's players, the local player first: bots at once, people once their profile came.
    void RenderPlayers();
    // Adds points to every entry of that player (a bot by its id, a person by profile id).
    void IncrementPlayerScore(std::int64_t playerId, std::int32_t points, bool bot);

    Platform::WeakRef<PlayerObject> playerTemplate;
    Platform::WeakRef<Platform::Node> playerParent;
    // Optional: a full room splits into two rows, the first half in playerParent, the rest here.
    Platform::WeakRef<Platform::Node> playerSecondRow;
    // The most players shown in one row before the strip splits.
    int playersPerRow = 4;
    std::vector<Platform::WeakRef<PlayerObject>> playerObjects;

  private:
    PlayerObject* MakeEntry();
    // Bumped by Clear: profiles that arrive for an earlier strip add no entry.
    int stripSerial = 0;
    // Entries the first row takes before the rest go to the second row.
    std::size_t firstRowSize = 0;
};
