// HeadlessSession: the client without screens. It connects to the game server, signs in with the
// stored account, loads the player's profile and shows server announcements in the log, so the
// connection can be watched from a terminal.
#pragma once

#include <string>

class HeadlessSession {
public:
    explicit HeadlessSession(std::string serverUri) : serverUri(std::move(serverUri)) {}

    // Installs the connection's hooks and starts connecting. Returns at once.
    void Start();

private:
    void Authorize();
    void OnAuthorizationResult(bool authorized);

    std::string serverUri;
};
