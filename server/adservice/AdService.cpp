// AdService: impressions live in memory; each can be confirmed once, and only once its ad has
// had time to run, so a replayed or instant "watched" credits nothing.
#include "AdService.h"

#include "AdSignature.h"
#include "Json.h"
#include "MultipartForm.h"
#include "PngEncoder.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Server {
namespace {

// Answers the ad requests: it hands out an ad as JSON, draws the picture that JSON points to, and
// turns a report of a watched ad into a signed confirmation. OnHttp routes by path, Serve records
// an impression under a fresh id, and Watched looks that id up later, so the two share the
// impressions map. An accepted report is answered when the confirm callback comes back, through
// the poster if one is set. The map and the id counter have no lock, so requests must come in on
// one thread.
constexpr int kPictures = 3;
// Shares its index with the tints in Picture. Raising kPictures needs a new entry in both, since a
// headline left out would be a null pointer.
const char* const kHeadlines[kPictures] = {"Vorlo Trivia Pro: every category, no waiting",
                                           "Brain Boost: five questions a day", "Quiz Night at Vorlo Café"};

// A banner of soft bands and a sun, different for each picture number.
std::string Picture(int n) {
    constexpr std::uint32_t w = 480, h = 320;
    std::vector<std::uint8_t> rgba(w * h * 4);
    const std::uint8_t tints[kPictures][3] = {{255, 178, 63}, {91, 87, 217}, {47, 191, 113}};
    const auto* tint = tints[n % kPictures];
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // The sine is scaled to 0..1, and n shifts its phase so that the bands sit elsewhere
            // in each picture.
            const double band = 0.5 + 0.5 * std::sin((x + 2.0 * y) / 40.0 + n);
            // The floating-point constants matter: x and y are unsigned, and x - 360 would wrap
            // left of the sun's centre.
            const double dx = x - 360.0, dy = y - 100.0;
            const bool sun = dx * dx + dy * dy < 60.0 * 60.0;
            auto* p = &rgba[(y * w + x) * 4];
            // Outside the sun a channel stays below 20 + 0.6 * 255 + 0.2 * 255 = 224, so the cast
            // to a byte cannot overflow. Multiplying by 0.2 before dividing by h keeps y / h from
            // being an integer division, which would always give 0.
            for (int c = 0; c < 3; ++c)
                p[c] =
                    sun ? 255 : static_cast<std::uint8_t>(20 + band * 0.6 * tint[c] + 0.2 * tint[c] * y / h);
            p[3] = 255;
        }
    }
    return PngEncoder::Encode(w, h, rgba);
}

// The value of one member of a query string, percent-decoded; empty when absent or malformed.
std::string QueryValue(const std::string& query, const std::string& name) {
    std::size_t at = 0;
    while (at <= query.size()) {
        // Without a further '&', find gives npos and min cuts it to the end; at then becomes size
        // + 1, which ends the loop.
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        // The "=" is part of the match, so "app" does not match "apple=1". Names are compared
        // undecoded, and the first match wins.
        if (pair.starts_with(name + "=")) {
            std::string value;
            for (std::size_t i = name.size() + 1; i < pair.size(); ++i) {
                if (pair[i] != '%') {
                    value += pair[i] == '+' ? ' ' : pair[i];
                    continue;
                }
                unsigned byte = 0;
                // Both hex digits must be there: in "a=%4" the '%' is at 2 and the size is 4, so 2
                // + 2 >= 4 rejects it, while "a=%41" passes and gives 'A'.
                if (i + 2 >= pair.size()) return "";
                const auto [last, error] =
                    std::from_chars(pair.data() + i + 1, pair.data() + i + 3, byte, 16);
                // from_chars stops at the first character that is not a hex digit, so "%4g" parses
                // as 4 but ends early and is refused here.
                if (error != std::errc() || last != pair.data() + i + 3) return "";
                value += static_cast<char>(byte);
                i += 2;
            }
            return value;
        }
        at = end + 1;
    }
    return "";
}

}  // namespace

// The poster stays empty until SetPoster is called; until then an answer runs on whichever thread
// reports the confirmation's result.
AdService::AdService(Options settings, Confirm confirmer)
    : options(std::move(settings)), confirm(std::move(confirmer)) {}

void AdService::OnHttp(HttpRequest request, HttpRespond respond) {
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (path == "/ad/watched") {
        if (request.method != "POST") return respond(HttpResponse::Text(405, "Method Not Allowed"));
        return Watched(request, std::move(respond));
    }
    if (request.method != "GET") return respond(HttpResponse::Text(405, "Method Not Allowed"));
    if (path.starts_with("/ad/picture/") && path.ends_with(".png")) {
        int n = -1;
        // Cuts 12 characters of "/ad/picture/" and 4 of ".png": "/ad/picture/2.png" has 17, which
        // leaves 17 - 16 = 1 character, "2".
        const std::string digits = path.substr(12, path.size() - 16);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // The whole text must be a number in range: an empty one gives an error, "1x" ends early,
        // and "-1" parses but is below 0.
        if (error != std::errc() || end != digits.data() + digits.size() || n < 0 || n >= kPictures)
            return respond(HttpResponse{});
        return respond(HttpResponse{200, "image/png", Picture(n)});
    }
    if (path == "/ad/rewarded" || path == "/ad/interstitial") {
        const auto mark = request.target.find('?');
        return respond(
            Serve(path.substr(4), mark == std::string::npos ? "" : request.target.substr(mark + 1)));
    }
    respond(HttpResponse{});
}

HttpResponse AdService::Serve(const std::string& unit, const std::string& query) {
    // Ads are booked for an app: a client that names another (or none) gets none of this one's.
    if (const std::string app = QueryValue(query, "app"); app != options.appId) {
        Platform::Log::Warning("Ad request for an app this service does not serve ({} characters)",
                               app.size());
        return HttpResponse::Text(403, "Unknown app");
    }
    // Comes before the id is taken, so a load without fill leaves no impression behind.
    if (options.noFill) return HttpResponse::Text(204, "");
    const std::uint64_t number = nextId++;
    const std::string id = unit + "-" + std::to_string(number);
    // The time starts when the ad is handed out, not when the client shows it. Interstitials are
    // recorded too, but Watched refuses them because their flag is false.
    impressions[id] = {unit == "rewarded", std::chrono::steady_clock::now()};
    // Impressions never shown are forgotten after a while.
    while (impressions.size() > 256) impressions.erase(impressions.begin());
    // Picks headline and picture together and cycles through them: ad 1 gets number 1, ad 2 gets
    // 2, ad 3 gets 0.
    const int picture = static_cast<int>(number % kPictures);
    const Json ad = {{"id", id},
                     {"headline", kHeadlines[picture]},
                     {"seconds", options.seconds},
                     {"picture", "/ad/picture/" + std::to_string(picture) + ".png"}};
    return HttpResponse{200, "application/json", ad.dump()};
}

void AdService::Watched(const HttpRequest& request, HttpRespond respond) {
    const auto form = MultipartForm::Parse(request.contentType, request.body);
    if (!form) return respond(HttpResponse::Text(400, "Expected a form"));
    // A field the form lacks reads as empty, so a missing id or user ends in the 404 or 400 below,
    // while a missing token or data is passed on empty.
    const auto field = [&](const char* name) -> std::string {
        const auto it = form->find(name);
        return it == form->end() ? std::string() : it->second.data;
    };
    const std::string id = field("id");
    const auto found = impressions.find(id);
    if (found == impressions.end() || !found->second.rewarded)
        return respond(HttpResponse::Text(404, "No such rewarded impression"));
    const auto ran = std::chrono::steady_clock::now() - found->second.served;
    // With 5 seconds, a report after 4.9 gets the 409. The impression is kept, so the client can
    // report it again later.
    if (ran < std::chrono::duration<float>(options.seconds))
        return respond(HttpResponse::Text(409, "The ad has not run to its end"));
    std::uint64_t user = 0;
    const std::string userText = field("user");
    const auto [end, error] = std::from_chars(userText.data(), userText.data() + userText.size(), user);
    // Refuses empty text, a sign, trailing characters, a number too large for 64 bits, and 0. This
    // stands before the erase, so a bad user id does not use up the impression.
    if (error != std::errc() || end != userText.data() + userText.size() || user == 0)
        return respond(HttpResponse::Text(400, "Expected a user id"));
    impressions.erase(found);  // one confirmation per impression, whatever the game server says
    Confirmation confirmation;
    confirmation.body = Json({{"user", user}, {"token", field("token")}, {"data", field("data")}}).dump();
    // Signs the very string that is sent. Building the JSON again after this could change its
    // bytes, and the signature would no longer match.
    confirmation.signature = AdSignature::Sign(options.secret, confirmation.body);
    Platform::Log::Info("Rewarded impression {} watched by player {}; confirming", id, user);
    // Returns without waiting for the result. The callback owns respond and may run after request
    // is gone, so it must not refer to request. It moves respond out, so it must be called only
    // once.
    confirm(std::move(confirmation),
            [this, respond = std::move(respond)](long status, std::string body) mutable {
                auto answer = [respond = std::move(respond), status, body = std::move(body)] {
                    if (status == 0)
                        return respond(HttpResponse::Text(502, "The game server is unreachable"));
                    respond(HttpResponse{static_cast<int>(status), "application/json", body});
                };
                // The callback may come on another thread; the poster brings the answer back to
                // the service's own.
                if (poster)
                    poster(std::move(answer));
                else
                    answer();
            });
}

}  // namespace Server
