// GameMidRoundWindow: the standings between questions ("GameMidRound"): how many players are left and
// the top five, polled with "game/load" while `loading` is set. A match that is gone there
// ("game/invalid") goes back to the main menu.
#pragma once

#include "shell/Window.h"

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

// One row of the standings.
class PlayerPosition : public Platform::Component<PlayerPosition> {
  public:
    Platform::WeakRef<Platform::Image> profilePicture;
    Platform::WeakRef<Platform::Label> rankLabel;
    Platform::WeakRef<Platform::Label> nameLabel;
    Platform::WeakRef<Platform::Label> scoreLabel;
};

class GameMidRoundWindow : public Platform::Component<GameMidRoundWindow, Quarvel::UI::Window> {
  public:
    static constexpr int MaxRows = 5;

    void OnWindowOpened() override;
    void UIUpdate() override;

    // Draws the reply of one poll: players left and the top five by score.
    void RenderStandings(const nlohmann::ordered_json& data);
    // The players of a "game/load" reply by score, highest first, the server's order kept among equals.
    static std::vector<nlohmann::ordered_json> SortByScore(const nlohmann::ordered_json& players);

    Platform::WeakRef<Platform::Label> playersLeftLabel;
    Platform::WeakRef<PlayerPosition> positionTemplate;
    Platform::WeakRef<Platform::Node> positionParent;
    float refreshRate = 2;
    float timer = 0;
    bool loading = false;

  private:
    void Poll();
};
