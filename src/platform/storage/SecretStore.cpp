// SecretStore: the process-wide instance.
#include "platform/storage/SecretStore.h"

#include "platform/storage/DataFolder.h"
#include "platform/storage/KeyringSecretStore.h"

namespace Platform {

namespace {

// Holds the process's one store, built by Instance() when none is set. The pointer itself is never
// freed, so it outlives static destruction. SetInstance gives up the old store, ending references
// to it unless another owner remains.
std::shared_ptr<SecretStore>& Current() {
    static auto* current = new std::shared_ptr<SecretStore>();
    return *current;
}

}  // namespace

SecretStore& SecretStore::Instance() {
    auto& current = Current();
    if (!current) {
        std::string folder = DataFolder::Path();
        current =
            std::make_shared<KeyringSecretStore>(folder, folder + "/" + KeyringSecretStore::fallbackFileName);
    }
    return *current;
}

void SecretStore::SetInstance(std::shared_ptr<SecretStore> store) {
    Current() = std::move(store);
}

}  // namespace Platform
