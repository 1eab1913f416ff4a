// CategoryGameWindow: one category's game ("CategoryGame"): its name, picture and description and,
// when the player may play it (it is featured, or the player is a member), the two ways in: the
// matchmaking queue for the category and a game with a friend. Otherwise a membership notice.
#pragma once

#include "setup/Matchmaking.h"

#include "match/TriviaCategory.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"
#include "shell/SlideWindow.h"

#include <memory>

class CategoryGameWindow : public Platform::Component<CategoryGameWindow, Quarvel::UI::SlideWindow> {
  public:
    void OnInitialized() override;
    void UIUpdate() override { tickets.Refresh(ticketLabel.Get()); }
    // Fills the window for a category; the membership test is made on every call.
    void Render(std::shared_ptr<TriviaCategory> shown);

    Platform::WeakRef<Platform::Label> categoryLabel;
    Platform::WeakRef<Platform::Label> descriptionLabel;
    Platform::WeakRef<Platform::Image> image;        // the category's picture, when the layout shows one
    Platform::WeakRef<Platform::Label> ticketLabel;  // what a game costs the player, when the layout shows it
    Matchmaking::TicketNote tickets;
    Platform::WeakRef<Platform::Node> playGroup;
    Platform::WeakRef<Platform::Node> plusGroup;
    Platform::WeakRef<Platform::Button> friendButton;
    Platform::WeakRef<Platform::Button> randomButton;
    Platform::WeakRef<Platform::Button> backButton;
    std::shared_ptr<TriviaCategory> category;
};
