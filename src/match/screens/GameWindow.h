// GameWindow: the container of the match screens ("Game"). For each question it runs the round intro:
// the category and the topic are announced on the reveal panel, then the question screen of the mode
// opens with the question.
#pragma once

#include "match/screens/GameSelectWindow.h"
#include "shell/Window.h"

#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <memory>

class TriviaCategory;
class TriviaQuestion;
class TriviaTopic;

class GameWindow : public Platform::Component<GameWindow, Quarvel::UI::Window> {
  public:
    // The round intro of `question` (due at `due`, Unix milliseconds) and then the question screen.
    void Play(std::int32_t round, std::int64_t due, std::shared_ptr<TriviaCategory> category,
              std::shared_ptr<TriviaTopic> topic, std::shared_ptr<TriviaQuestion> question);
    // Its second half: the topic, then the question.
    void PlayTopic(std::int32_t round, std::int64_t due, std::shared_ptr<TriviaTopic> topic,
                   std::shared_ptr<TriviaQuestion> question);

    // Ends a round intro under way: none of its later steps run.
    void Stop() { ++intro; }

    Platform::WeakRef<GameSelectWindow> selectionWindow;
    Platform::WeakRef<Platform::Label> roundLabel;  // "Round N" or "Bonus Round!" above the reveal

  private:
    void OpenQuestion(std::int32_t round, std::int64_t due, std::shared_ptr<TriviaQuestion> question);

    std::uint64_t intro = 0;  // bumped by every Play: an intro overtaken by the next one stops
};
