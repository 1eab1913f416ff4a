// AdServiceBackend: a malformed answer counts as a load error; an ad whose picture cannot be
// fetched is still shown, with its headline alone.
#include "store/AdServiceBackend.h"

#include "platform/core/Log.h"
#include "platform/net/HttpsClient.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <memory>

using Platform::Log;

namespace {

// The app id as a query value: everything but the unreserved characters percent-encoded.
std::string QueryValue(const std::string& text) {
    // Uppercase digits, the form percent-encoding normally uses; the index is always 0 to 15, one
    // nibble of a byte.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Reading the bytes as unsigned matters twice: std::isalnum is undefined for negative values,
    // and a negative c would give a negative index into hex. Multi-byte characters are encoded
    // byte by byte, so UTF-8 "é" (C3 A9) becomes "%C3%A9".
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first: '/' is 0x2F, so 2 and 15 give "%2F".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

AdServiceBackend::AdServiceBackend(std::string url, std::string app)
    : baseUrl(std::move(url)), appId(std::move(app)) {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
}

// Makes up to two requests in a row, the ad and then its picture, and each path through the
// callbacks ends in a single call of onDone. The callbacks capture copies of the base address and
// of onDone instead of `this`, so they don't depend on the backend still existing when an answer
// arrives.
void AdServiceBackend::Load(AdUnit unit, std::function<void(AdLoadResult)> onDone) {
    auto& https = Platform::HttpsClient::Instance();
    https.Get(
        baseUrl + "/ad/" + AdUnitName(unit) + "?app=" + QueryValue(appId),
        [base = baseUrl, onDone](const Platform::HttpsResponse& response) {
            AdLoadResult result;
            if (!response.Ok()) {
                result.error = response.error;
                return onDone(std::move(result));
            }
            // Must be handled before parsing: a 204 carries no body, so it would otherwise be
            // reported as a malformed answer.
            if (response.status == 204) {
                result.outcome = AdLoadResult::Outcome::NoFill;
                return onDone(std::move(result));
            }
            // The last argument turns exceptions off: invalid JSON gives a discarded value, which
            // fails the is_object() test below.
            const auto ad = nlohmann::json::parse(response.body.begin(), response.body.end(), nullptr, false);
            // Each contains() stands before its [] because looking up a missing key in a const
            // json object is undefined. Lengths from 0 to 120 are accepted, both ends included.
            if (!ad.is_object() || !ad.contains("id") || !ad["id"].is_string() || !ad.contains("seconds") ||
                !ad["seconds"].is_number() || ad["seconds"].get<double>() < 0 ||
                ad["seconds"].get<double>() > 120) {
                result.error = "the ad service's answer is not an ad";
                return onDone(std::move(result));
            }
            result.outcome = AdLoadResult::Outcome::Loaded;
            result.ad.id = ad["id"].get<std::string>();
            result.ad.seconds = ad["seconds"].get<float>();
            if (ad.contains("headline") && ad["headline"].is_string())
                result.ad.headline = ad["headline"].get<std::string>();
            const std::string picture =
                ad.contains("picture") && ad["picture"].is_string() ? ad["picture"].get<std::string>() : "";
            // Only a path on the same service: an ad answer cannot send the client elsewhere.
            if (!picture.starts_with("/")) return onDone(std::move(result));
            // Held through a shared pointer so the picture's callback can still fill in and move
            // out the result; a plain captured copy would be const inside that lambda.
            auto pending = std::make_shared<AdLoadResult>(std::move(result));
            Platform::HttpsClient::Instance().Get(
                base + picture, [pending, onDone](const Platform::HttpsResponse& image) {
                    if (image.Ok())
                        pending->ad.picture = image.body;
                    else
                        Log::Warning("The ad's picture did not load: {}", image.error);
                    // The outcome was set to Loaded before this request, so a failed picture still
                    // delivers a loaded ad.
                    onDone(std::move(*pending));
                });
        });
}

void AdServiceBackend::ReportWatched(const AdCreative& ad, const AdRewardClaim& claim,
                                     std::function<void(bool)> onDone) {
    Platform::HttpsClient::Instance().PostMultipart(
        baseUrl + "/ad/watched",
        {Platform::HttpsPart::Text("id", ad.id), Platform::HttpsPart::Text("user", claim.userId),
         Platform::HttpsPart::Text("token", claim.token), Platform::HttpsPart::Text("data", claim.data)},
        [onDone](const Platform::HttpsResponse& response) {
            if (!response.Ok()) Log::Warning("The ad service did not confirm the reward: {}", response.error);
            // Ok() alone isn't enough, since Load shows that it also holds for a 204; only a 200
            // counts as confirmed.
            onDone(response.Ok() && response.status == 200);
        });
}
