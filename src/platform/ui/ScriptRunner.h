// ScriptRunner: runs a UI script one frame at a time, never blocking the frame loop. Lines:
//   timeout SECONDS          how long the following waits may take (default 10)
//   wait-window ID           until the window is shown and fully faded in
//   click PATH               taps the node (waiting until it can take the tap)
//   type PATH TEXT           taps the text input and types TEXT (the rest of the line)
//   click-text TEXT          taps the visible, enabled element whose label or placeholder reads TEXT
//   type-focused TEXT        types TEXT into the text input that has the focus
//   key NAME                 presses Return, Tab, Escape, Back or Backspace
//   wait-text TEXT           until a visible text reads exactly TEXT
//   expect-text-anywhere TEXT  until a visible text contains TEXT
//   dump FILE                writes the visible tree as JSON lines (path, kind, text, enabled, rect)
//   expect-text PATH TEXT    until the node's text is TEXT
//   expect-visible PATH      until the node is visible
//   expect-hidden PATH       until it is not (a missing node counts as hidden)
//   expect-log TEXT          until a log line containing TEXT has been written since the start
//   wait SECONDS             lets that much real frame time pass
//   screenshot NAME          writes a picture of the screen through the given hook
//   pick-file PATH           waits for a picture pick and answers it with PATH (through the hook)
//   # ...                    a comment; blank lines are skipped
// Waits count the real seconds handed to Tick.
#pragma once

#include "platform/ui/UiDriver.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

class ScriptRunner {
  public:
    enum class State { Running, Passed, Failed };
    // Writes a screenshot; false and a reason when it could not.
    using Screenshot = std::function<bool(const std::string& name, std::string& problem)>;
    // Answers the pick under way with a path; false when none is waiting.
    using PickFile = std::function<bool(const std::string& path)>;

    ScriptRunner(UiDriver& driver, Screenshot screenshot = nullptr);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    void SetPickFile(PickFile hook) { pickFile = std::move(hook); }

    bool LoadFile(const std::string& path);
    void LoadText(const std::string& text);

    // One frame. Runs lines until one has to wait or the script ends.
    State Tick(double realSeconds);
    State GetState() const { return state; }
    // "line N: <line>: <why>" once failed.
    const std::string& Failure() const { return failure; }

  private:
    enum class Step { Done, Wait, Fail };
    Step Run(const std::string& line, std::string& problem);
    bool LogSeen(const std::string& text);
    void Fail(const std::string& problem);

    UiDriver& driver;
    Screenshot screenshot;
    PickFile pickFile;
    std::vector<std::string> lines;
    std::size_t current = 0;
    double waited = 0;
    double timeout = 10;
    State state = State::Running;
    std::string failure;
    int observer = -1;
    std::mutex logLock;  // guards logLines (observers run on the logging thread)
    std::vector<std::string> logLines;
};

}  // namespace Platform
