// KeyringSecretStore: libsecret's password calls with the file store behind them.
#include "platform/storage/KeyringSecretStore.h"

#include "platform/core/Log.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

namespace Platform {

namespace {

// Keeps each secret in the Secret Service under two attributes, its key and the data folder, and
// turns to the file store when no session bus is found or a call fails. The bus is looked for
// again on each call, so an earlier fallback does not bind later ones. Get passes a secret found
// only in the file to Set, and StoreInService removes the file's copy once the service has taken
// the secret.
const SecretSchema* Schema() {
    static const SecretSchema* schema = [] {
        auto* built = new SecretSchema{};
        built->name = "org.vorlo.Trivia.Secret";
        built->flags = SECRET_SCHEMA_NONE;
        // These names must match the ones passed to the lookup, store and clear calls. The entries
        // after them stay zeroed, which ends the list.
        built->attributes[0] = {"vorlo-key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        built->attributes[1] = {"vorlo-data-dir", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return built;
    }();
    return schema;
}

// Takes the error's message (never a secret) and frees it.
std::string TakeMessage(GError* error) {
    // A store can report failure without setting an error, so null gets a text of its own.
    std::string message = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return message;
}

std::string AbsoluteFolder(const std::string& folder) {
    std::error_code error;
    // The result becomes an attribute that lookups match exactly, so different spellings of one
    // folder must agree: with no links involved, /data/x/../vorlo becomes /data/vorlo.
    auto absolute = std::filesystem::weakly_canonical(folder, error);
    return error ? folder : absolute.string();
}

}  // namespace

KeyringSecretStore::KeyringSecretStore(std::string dataFolder, std::string fallbackPath)
    : dataFolder(AbsoluteFolder(dataFolder)), fallback(std::move(fallbackPath)) {}

bool KeyringSecretStore::SessionBusAvailable() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    // Without an address GLib looks for the per-user bus socket; anything further (autolaunch) would
    // start a bus of its own, which is not a session the player's keyring lives on.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::is_socket(std::string(runtime) + "/bus", error);
}

void KeyringSecretStore::WarnFallback(const std::string& reason) {
    // The reason is built before the call, so TakeMessage frees the error even when nothing is
    // logged.
    if (warned) return;
    warned = true;
    Log::Warning("Secret Service unavailable ({}); keeping secrets in {}", reason, fallback.Path());
}

std::optional<std::string> KeyringSecretStore::Get(const std::string& key) {
    if (!SessionBusAvailable()) {
        WarnFallback("no session bus");
        return fallback.Get(key);
    }
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(Schema(), nullptr, &error, "vorlo-key", key.c_str(), "vorlo-data-dir",
                                    dataFolder.c_str(), static_cast<const char*>(nullptr));
    if (error) {
        WarnFallback(TakeMessage(error));
        return fallback.Get(key);
    }
    // Null without an error means the service has no match, and the file is asked next.
    if (found) {
        std::string secret = found;
        // The secret is copied first, since this call wipes and frees libsecret's buffer.
        secret_password_free(found);
        return secret;
    }
    // Left in the file while the Secret Service was away: move it in now.
    auto stored = fallback.Get(key);
    if (stored && Set(key, *stored))
        Log::Info("Moved the secret {} from {} into the Secret Service", key, fallback.Path());
    return stored;
}

bool KeyringSecretStore::StoreInService(const std::string& key, const std::string& secret) {
    GError* error = nullptr;
    std::string label = "Vorlo Trivia (" + key + ")";
    bool stored = secret_password_store_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error, "vorlo-key",
        key.c_str(), "vorlo-data-dir", dataFolder.c_str(), static_cast<const char*>(nullptr));
    if (!stored || error) {
        WarnFallback(TakeMessage(error));
        return false;
    }
    // No copy stays behind in the clear.
    fallback.Remove(key);
    return true;
}

bool KeyringSecretStore::Set(const std::string& key, const std::string& secret) {
    if (!SessionBusAvailable()) {
        WarnFallback("no session bus");
        return fallback.Set(key, secret);
    }
    return StoreInService(key, secret) || fallback.Set(key, secret);
}

bool KeyringSecretStore::Remove(const std::string& key) {
    bool removed = true;
    if (SessionBusAvailable()) {
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "vorlo-key", key.c_str(), "vorlo-data-dir",
                                   dataFolder.c_str(), static_cast<const char*>(nullptr));
        // The clear call also returns false when nothing matched, so only an error counts as a
        // failure.
        if (error) {
            Log::Warning("Could not remove the secret {} from the Secret Service: {}", key,
                         TakeMessage(error));
            removed = false;
        }
    }
    // The file store is called first in this expression, so its copy is removed even after the
    // service failed.
    return fallback.Remove(key) && removed;
}

}  // namespace Platform
