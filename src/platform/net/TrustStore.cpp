// TrustStore: shared X509 stores, one for each extra CA file as it is on disk.
#include "platform/net/TrustStore.h"

#include "platform/core/Log.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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

// Whether the folder holds certificates named by their subject's hash ("1a2b3c4d.0"), as a system
// that keeps its folder up to date does.
bool HasHashedCertificates(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const auto dot = name.find('.');
        if (dot == 8 && dot + 1 < name.size() &&
            std::all_of(name.begin(), name.begin() + 8, [](unsigned char c) { return std::isxdigit(c); }) &&
            std::all_of(name.begin() + 9, name.end(), [](unsigned char c) { return std::isdigit(c); }))
            return true;
    }
    return false;
}

// The system's trusted certificates. Where the system's folder names them by hash, a chain looks up
// only the roots it needs there, when it needs them: parsing the whole bundle up front holds some
// 0.8 MB and takes tens of milliseconds. A bundle named by SSL_CERT_FILE, or a folder without hashed
// names, is loaded whole as before.
bool AddSystemCertificates(X509_STORE* store) {
    const char* file = std::getenv(X509_get_default_cert_file_env());
    const char* dirs = std::getenv(X509_get_default_cert_dir_env());
    const std::string folders = dirs && *dirs ? dirs : X509_get_default_cert_dir();
    const std::string first = folders.substr(0, folders.find(':'));
    if (!(file && *file) && HasHashedCertificates(first)) {
        X509_LOOKUP* lookup = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
        return lookup && X509_LOOKUP_add_dir(lookup, folders.c_str(), X509_FILETYPE_PEM) == 1;
    }
    // What SSL_CTX_set_default_verify_paths gives a context: the system's bundle and folder.
    return X509_STORE_set_default_paths(store) == 1;
}

X509_STORE* Build(const std::string& extraCaFile) {
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    if (!AddSystemCertificates(store)) {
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
