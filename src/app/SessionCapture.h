// SessionCapture: the --record and --replay flags. A recording keeps every frame of the session with
// the server (secrets masked) for a bug report; a replay plays one back against a built-in fake server
// instead of the network, so the report's session reproduces on any machine.
#pragma once

#include "net/ReplayServer.h"

#include <optional>
#include <string>

namespace Platform {
class Settings;
}

class SessionCapture {
  public:
    SessionCapture() = default;
    SessionCapture(const SessionCapture&) = delete;
    SessionCapture& operator=(const SessionCapture&) = delete;
    // Removes the data folder a replay made for itself.
    ~SessionCapture();

    // Before the save is read. A replay reads its recording here and runs on a secret store in memory
    // and, unless a data folder was named, a fresh one of its own: the recorded account must never
    // replace the player's. False when the recording cannot be read (said on stderr).
    bool Prepare(Platform::Settings& settings);
    // After the save is read: a replay signs in as the recorded client did at its start; the server
    // link gets its sockets from the replay or through the recorder. A recording that cannot be
    // written is reported and the game runs without it.
    void Install(Platform::Settings& settings);

  private:
    std::optional<Quarvel::API::ReplayPlan> replay;
    std::string ownFolder;
};
