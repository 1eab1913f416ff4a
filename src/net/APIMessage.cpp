// APIMessage: building the request envelope and handing it to the connection.
#include "net/APIMessage.h"

#include "net/TokenMasker.h"

#include "net/API.h"
#include "platform/core/Log.h"

namespace Quarvel::API {

// Builds a request envelope and hands it to the shared connection. Construction draws an id and
// writes the members in order; sending with a callback registers it under that id before the frame
// goes out, so a reply finds its callback however soon it comes. A default-built message has id 0
// and can send only bare frames.
APIMessage::APIMessage(std::string endpoint) : APIMessage(std::move(endpoint), nullptr) {}

APIMessage::APIMessage(std::string endpoint, nlohmann::ordered_json data) : endpoint(std::move(endpoint)) {
    auto& api = API::Instance();
    id = api.NextId();
    message = nlohmann::ordered_json::object();
    message["id"] = id;
    message["type"] = this->endpoint;
    if (!data.is_null()) {
        message["data"] = data;
        this->data = std::move(data);
    }
}

void APIMessage::Send(Callback callback) {
    this->callback = callback;
    if (id != 0) API::Instance().SetCallback(id, std::move(callback));
    Send();
}

void APIMessage::Send() {
    if (id == 0) {
        Platform::Log::Warning("Refused to send a request that has no message type");
        return;
    }
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default would throw.
    std::string frame = message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // Only the logged text is masked.
    if (Platform::Log::Enabled(Platform::LogLevel::Info))
        Platform::Log::Info("Sending Message: {}", TokenMasker::Mask(frame));
    API::Instance().SendFrame(std::move(frame));
}

void APIMessage::Send(const std::string& frame) {
    API::Instance().SendFrame(frame);
}

}  // namespace Quarvel::API
