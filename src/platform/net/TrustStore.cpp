// TrustStore: shared X509 stores, one for each extra CA file as it is on disk.
#include "platform/net/TrustStore.h"

#include "platform/core/Log.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

namespace Platform {
namespace {

// A file as it was read: its path, size and modification time.
struct FileKey {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    bool operator==(const FileKey&) const = default;
};

FileKey KeyOf(const std::string& path) {
    FileKey key{path};
    if (path.empty()) return key;
    std::error_code ec;
    key.size = std::filesystem::file_size(path, ec);
    if (ec) key.size = 0;
    key.modified = std::filesystem::last_write_time(path, ec);
    return key;
}

struct Cache {
    std::mutex lock;  // held while a store is built, so a second asker waits for the first's work
    std::map<std::string, std::pair<FileKey, X509_STORE*>> stores;
};

Cache& Stores() {
    static auto* cache = new Cache();  // lives until the process ends, like the stores in use
    return *cache;
}

X509_STORE* Build(const std::string& extraCaFile) {
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    // What SSL_CTX_set_default_verify_paths gives a context: the system's bundle and folder.
    if (X509_STORE_set_default_paths(store) != 1) {
        Log::Warning("Could not load the system's trusted certificates");
        ERR_clear_error();
    }
    if (!extraCaFile.empty() && X509_STORE_load_file(store, extraCaFile.c_str()) != 1) {
        Log::Error("Could not load the CA file {}", extraCaFile);
        ERR_clear_error();
    }
    return store;
}

}  // namespace

X509_STORE* TrustStore::Get(const std::string& extraCaFile) {
    auto& cache = Stores();
    const FileKey key = KeyOf(extraCaFile);
    std::lock_guard guard(cache.lock);
    auto found = cache.stores.find(extraCaFile);
    if (found != cache.stores.end() && !(found->second.first == key)) {
        X509_STORE_free(found->second.second);  // connections that hold it keep their reference
        cache.stores.erase(found);
        found = cache.stores.end();
    }
    if (found == cache.stores.end()) {
        X509_STORE* store = Build(extraCaFile);
        if (!store) return nullptr;
        found = cache.stores.emplace(extraCaFile, std::make_pair(key, store)).first;
    }
    X509_STORE* store = found->second.second;
    X509_STORE_up_ref(store);
    return store;
}

void TrustStore::Prepare(const std::string& extraCaFile) {
    if (X509_STORE* store = Get(extraCaFile)) X509_STORE_free(store);
}

bool TrustStore::Use(SSL_CTX* context, const std::string& extraCaFile) {
    X509_STORE* store = Get(extraCaFile);
    if (!store) return false;
    SSL_CTX_set_cert_store(context, store);  // takes our reference
    return true;
}

}  // namespace Platform
