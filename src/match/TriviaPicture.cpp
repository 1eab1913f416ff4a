// TriviaPicture: download, decode, cache, answer.
#include "match/TriviaPicture.h"

#include "platform/core/Log.h"
#include "platform/net/HttpsClient.h"
#include "platform/net/PictureDecoder.h"

namespace TriviaPicture {

void Get(const std::string& url, std::weak_ptr<const void> owner,
         std::shared_ptr<const Platform::Picture>& cached, std::vector<Callback>& waiting, Callback onDone) {
    if (cached) {
        if (onDone) onDone(cached);
        return;
    }
    if (owner.expired()) {
        Platform::Log::Error("Only a shared record can fetch its picture ({})", url);
        return;
    }
    waiting.push_back(std::move(onDone));
    if (waiting.size() > 1) return;  // the download under way answers this call too
    // The completion runs only while the owner lives, so the two references stay valid.
    Platform::HttpsClient::Instance().Get(
        url, std::move(owner), [url, &cached, &waiting](const Platform::HttpsResponse& response) {
            auto callbacks = std::move(waiting);
            waiting.clear();
            std::string failure = response.error;
            std::optional<Platform::Picture> picture;
            if (failure.empty()) picture = Platform::PictureDecoder::Decode(response.body, &failure);
            if (!picture) {
                Platform::Log::Error("{} ({})", failure, url);
                return;
            }
            cached = std::make_shared<const Platform::Picture>(std::move(*picture));
            for (const auto& callback : callbacks)
                if (callback) callback(cached);
        });
}

}  // namespace TriviaPicture
