// FriendManager: the "friend/list" reply read into the two lists, and the presence pushes.
#include "social/FriendManager.h"

#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"

using Platform::Log;
using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;
namespace Messages = Quarvel::API::Messages;

namespace {

// One element of a list; an element without a usable record or player id is left out and logged, as
// the screens could neither show nor answer it.
bool Read(const nlohmann::ordered_json& element, std::int32_t type, FriendEntry& entry) {
    if (!element.is_object()) return false;
    // Both ids come back as optionals, so an id that is absent is told apart from one that is 0.
    const auto id = DataReader::Int64(element, "id");
    const auto player = DataReader::Int64(element, "userId");
    if (!id || !player) return false;
    // Written only after the checks above, so a rejected element leaves the entry as it was.
    entry.type = type;
    entry.id = *id;
    entry.playerId = *player;
    entry.username = DataReader::String(element, "handle", "");
    // Requests stay offline whatever the element says.
    entry.online = type == FriendEntry::Friend && DataReader::Bool(element, "online", false);
    return true;
}

// Appends to the list instead of replacing it, which lets two members fill one vector. A missing
// array adds nothing, and a bad element costs only itself.
void ReadList(const nlohmann::ordered_json& data, const char* member, std::int32_t type,
              std::vector<FriendEntry>& into) {
    const auto* list = DataReader::Array(data, member);
    if (!list) return;
    for (const auto& element : *list) {
        FriendEntry entry;
        if (Read(element, type, entry)) {
            into.push_back(std::move(entry));
        } else {
            Log::Warning("Friend list: an entry of \"{}\" without its ids was left out", member);
        }
    }
}

}  // namespace

FriendManager& FriendManager::Instance() {
    static FriendManager* manager = new FriendManager();  // never torn down, like the other single instances
    return *manager;
}

FriendManager::FriendManager() {
    // The handler reaches the manager through Instance when a push arrives, so it captures
    // nothing.
    Quarvel::API::API::Instance().RegisterHandler(Messages::FriendUpdate, [](const APIResponse& push) {
        const auto& data = DataReader::Data(push);
        const auto player = DataReader::Int64(data, "player");
        const auto online = DataReader::Bool(data, "online");
        // These test for absence: an online of false is a valid push meaning the friend went off,
        // and only a missing value is turned away.
        if (!player || !online) {
            Log::Warning("A friend update without player or online was ignored");
            return;
        }
        Instance().OnPresence.Raise(*player, *online);
    });
}

// The old lists go first, so a false return leaves both empty. One of the three arrays is enough:
// {"friends": []} gives true with empty lists, {} gives false.
bool FriendManager::Apply(const nlohmann::ordered_json& data) {
    friends.clear();
    requests.clear();
    if (!DataReader::Array(data, "friends") && !DataReader::Array(data, "pending") &&
        !DataReader::Array(data, "requests")) {
        return false;
    }
    ReadList(data, "friends", FriendEntry::Friend, friends);
    // Sent before received; this order of calls is what gives requests its order.
    ReadList(data, "pending", FriendEntry::Sent, requests);
    ReadList(data, "requests", FriendEntry::Received, requests);
    return true;
}

void FriendManager::Load(std::function<void()> onLoaded) {
    APIMessage(Messages::FriendList).Send([onLoaded = std::move(onLoaded)](const APIResponse& reply) {
        auto& self = Instance();
        if (reply.isError || !self.Apply(DataReader::Data(reply))) {
            // Apply is not reached on an error reply, so the lists have to be emptied here for
            // that case.
            self.friends.clear();
            self.requests.clear();
            Log::Warning("The friend list did not load ({})", reply.isError ? reply.error : "no lists");
            return;
        }
        if (onLoaded) onLoaded();
    });
}

// Compares the player's id, not the id of the friendship record, and sees only the last loaded
// list.
bool FriendManager::IsFriend(const Profile& profile) const {
    for (const auto& entry : friends)
        if (entry.playerId == profile.id) return true;
    return false;
}

// Only requests the player sent count; one received from this profile gives false.
bool FriendManager::IsPending(const Profile& profile) const {
    for (const auto& entry : requests)
        if (entry.type == FriendEntry::Sent && entry.playerId == profile.id) return true;
    return false;
}
