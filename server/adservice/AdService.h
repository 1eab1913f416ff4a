// AdService: the development advertisement service, a process of its own beside the game server,
// as an ad network would be. It serves ads over HTTPS and, for a rewarded ad watched to its end,
// confirms the reward to the game server with a signed POST /ad/rewarded.
//
//   GET  /ad/<unit>?app=<id>   200 {"id", "headline", "seconds", "picture"}; 204 no fill; 404 unknown
//                              unit; 403 an app this service does not serve
//   GET  /ad/picture/<n>.png   the ad's picture
//   POST /ad/watched           form: id, user, token, data — 200 with the game server's answer;
//                              404 unknown or used impression, 409 not watched long enough, 502 no game
//                              server
#pragma once

#include "GameEvents.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Server {

class AdService final : public GameEvents {
  public:
    struct Confirmation {
        std::string body;       // JSON for /ad/rewarded
        std::string signature;  // its HMAC under the shared secret
    };
    // Sends a confirmation to the game server and answers with its status and body (status 0 when
    // it could not be reached). Runs off the service's thread; `done` may be called from any thread.
    using Confirm =
        std::function<void(Confirmation, std::function<void(long status, std::string body)> done)>;

    struct Options {
        std::string secret;
        float seconds = 5;    // length of every ad
        bool noFill = false;  // answer every load with no fill
        std::string appId;    // the one app served
    };

    AdService(Options options, Confirm confirm);
    // Runs answers handed back from other threads on the service's thread.
    void SetPoster(std::function<void(std::function<void()>)> post) { poster = std::move(post); }

    void OnOpen(ConnectionId, std::shared_ptr<Peer>) override {}
    void OnFrame(ConnectionId, std::string_view) override {}
    void OnClose(ConnectionId) override {}
    void OnHttp(HttpRequest request, HttpRespond respond) override;
    void OnTick() override {}

  private:
    struct Impression {
        bool rewarded = false;
        std::chrono::steady_clock::time_point served;
    };
    HttpResponse Serve(const std::string& unit, const std::string& query);
    void Watched(const HttpRequest& request, HttpRespond respond);

    Options options;
    Confirm confirm;
    std::function<void(std::function<void()>)> poster;
    std::map<std::string, Impression> impressions;
    std::uint64_t nextId = 1;
};

}  // namespace Server
