// HttpsCurlClient: the worker thread that runs every transfer on one curl multi handle.
#include "platform/net/HttpsCurlClient.h"

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/net/CertificateNames.h"
#include "platform/net/TrustStore.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace Platform {
namespace {

// The libcurl calls the client makes, looked up once in the library loaded at run time.
// clang-format off
#define VORLO_CURL_CALLS(X)                                                                            \
    X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror)        \
    X(mime_init) X(mime_free) X(mime_addpart) X(mime_name) X(mime_data) X(mime_filename) X(mime_type)  \
    X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_perform)         \
    X(multi_poll) X(multi_wakeup) X(multi_info_read)
// clang-format on

struct Curl {
#define VORLO_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
    VORLO_CURL_CALLS(VORLO_CURL_POINTER)
#undef VORLO_CURL_POINTER
};

// Loads the library and starts it, once for each name; null (and why) when it cannot. It stays loaded
// until the process ends, as its TLS state does.
const Curl* LoadCurl(const std::string& library, std::string& why) {
    static std::mutex lock;
    // Never freed: a client torn down at exit still calls into it.
    static auto* loaded = new std::map<std::string, std::pair<std::unique_ptr<Curl>, std::string>>();
    std::lock_guard guard(lock);
    auto& [curl, error] = (*loaded)[library];
    if (!curl && error.empty()) {
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            error = fmt::format("{} could not be loaded: {}", library, reason ? reason : "unknown");
        } else {
            auto calls = std::make_unique<Curl>();
#define VORLO_CURL_LOOKUP(name)                                                          \
    calls->name = reinterpret_cast<decltype(calls->name)>(dlsym(handle, "curl_" #name)); \
    if (!calls->name && error.empty()) error = fmt::format("{} has no curl_" #name, library);
            VORLO_CURL_CALLS(VORLO_CURL_LOOKUP)
#undef VORLO_CURL_LOOKUP
            if (error.empty() && calls->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
                error = "libcurl could not start";
            if (error.empty()) curl = std::move(calls);
        }
        if (!error.empty()) Log::Error("No HTTPS downloads: {}", error);
    }
    why = error;
    return curl.get();
}

struct Transfer {
    Transfer(HttpsRequest request, HttpsClient::Completion onDone, std::size_t limit)
        : request(std::move(request)), onDone(std::move(onDone)), limit(limit) {}
    ~Transfer() {
        if (easy) curl->easy_cleanup(easy);
        if (form) curl->mime_free(form);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    HttpsRequest request;
    HttpsClient::Completion onDone;
    std::size_t limit;
    const Curl* curl = nullptr;  // set with easy
    CURL* easy = nullptr;
    curl_mime* form = nullptr;
    std::vector<std::uint8_t> body;
    bool overLimit = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (bytes > transfer->limit - transfer->body.size()) {
        transfer->overLimit = true;
        return 0;  // anything but `bytes` ends the transfer
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    return bytes;
}

// Sets the game socket's security level and its trusted certificates: the system's and the
// request's CA file, from the store both clients share (curl is told to load none of its own).
CURLcode PrepareTls(CURL*, void* sslContext, void* user) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    SSL_CTX_set_security_level(context, CertificateNames::SecurityLevel);
    const auto* transfer = static_cast<const Transfer*>(user);
    if (!TrustStore::Use(context, transfer->request.caFile)) {
        Log::Error("Could not set up the trusted certificates for {}", transfer->request.url);
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

bool IsHttps(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    return url.size() > scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

void Deliver(HttpsClient::Completion onDone, HttpsResponse response) {
    auto shared = std::make_shared<HttpsResponse>(std::move(response));
    MainThreadQueue::Instance().Post([onDone = std::move(onDone), shared] { onDone(*shared); });
}

}  // namespace

class HttpsCurlClient::Worker {
  public:
    explicit Worker(Options options) : options(std::move(options)) {
        // The TLS library starts here, on the constructing thread, not later with libcurl on the
        // worker: its exit-time cleanup must be registered before the owner of this worker is built.
        OPENSSL_init_ssl(0, nullptr);
        thread = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard guard(lock);
            stopping = true;
            if (multi) curl->multi_wakeup(multi);
        }
        thread.join();
        if (!multi) return;
        for (auto& [easy, transfer] : active) curl->multi_remove_handle(multi, easy);
        active.clear();
        curl->multi_cleanup(multi);
    }

    void Add(HttpsRequest request, Completion onDone) {
        auto transfer =
            std::make_unique<Transfer>(std::move(request), std::move(onDone), options.maxBodyBytes);
        std::lock_guard guard(lock);
        if (!unavailable.empty()) return Fail(std::move(transfer), unavailable);
        incoming.push_back(std::move(transfer));
        // Before the worker has started libcurl it takes what came in as soon as it has.
        if (multi) curl->multi_wakeup(multi);
    }

  private:
    // Loads and starts libcurl; false, with every request so far failed, when it cannot.
    bool Start() {
        std::string why;
        const Curl* loaded = LoadCurl(options.library, why);
        CURLM* made = loaded ? loaded->multi_init() : nullptr;
        std::lock_guard guard(lock);
        if (!made) {
            unavailable = "HTTPS is not available: " + (why.empty() ? "the client could not start" : why);
            for (auto& transfer : incoming) Fail(std::move(transfer), unavailable);
            incoming.clear();
            return false;
        }
        curl = loaded;
        multi = made;
        return true;
    }

    void Run() {
        if (!Start()) return;
        while (true) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard guard(lock);
                if (stopping) return;
                fresh.swap(incoming);
            }
            for (auto& transfer : fresh) Begin(std::move(transfer));
            int running = 0;
            curl->multi_perform(multi, &running);
            Reap();
            curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void Begin(std::unique_ptr<Transfer> transfer) {
        if (!IsHttps(transfer->request.url))
            return Fail(std::move(transfer), "Only https:// addresses are fetched");
        transfer->curl = curl;
        transfer->easy = curl->easy_init();
        if (!transfer->easy) return Fail(std::move(transfer), "Could not start an HTTPS request");
        CURL* easy = transfer->easy;
        const auto set = [&](CURLoption option, auto value) { curl->easy_setopt(easy, option, value); };
        set(CURLOPT_URL, transfer->request.url.c_str());
        set(CURLOPT_PROTOCOLS_STR, "https");
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        // curl's own bundle and cache stay unused: PrepareTls hands the connection the shared store of
        // the system's certificates plus this request's CA file, and nothing another file added.
        set(CURLOPT_CAINFO, nullptr);
        set(CURLOPT_CAPATH, nullptr);
        set(CURLOPT_CA_CACHE_TIMEOUT, 0L);
        set(CURLOPT_SSL_CTX_FUNCTION, &PrepareTls);
        set(CURLOPT_SSL_CTX_DATA, transfer.get());
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
        set(CURLOPT_WRITEFUNCTION, &WriteBody);
        set(CURLOPT_WRITEDATA, transfer.get());
        set(CURLOPT_ERRORBUFFER, transfer->errorText);
        set(CURLOPT_USERAGENT, "Vorlo");
        if (transfer->request.method == HttpsRequest::Method::PostMultipart && !BuildForm(*transfer))
            return Fail(std::move(transfer), "Could not build the upload form");
        if (curl->multi_add_handle(multi, easy) != CURLM_OK)
            return Fail(std::move(transfer), "Could not start an HTTPS request");
        active.emplace(easy, std::move(transfer));
    }

    static bool BuildForm(Transfer& transfer) {
        const Curl* curl = transfer.curl;
        transfer.form = curl->mime_init(transfer.easy);
        if (!transfer.form) return false;
        for (const HttpsPart& part : transfer.request.parts) {
            curl_mimepart* field = curl->mime_addpart(transfer.form);
            if (!field || curl->mime_name(field, part.name.c_str()) != CURLE_OK ||
                curl->mime_data(field, part.value.data(), part.value.size()) != CURLE_OK)
                return false;
            if (part.IsFile() && (curl->mime_filename(field, part.fileName.c_str()) != CURLE_OK ||
                                  curl->mime_type(field, part.contentType.c_str()) != CURLE_OK))
                return false;
        }
        return curl->easy_setopt(transfer.easy, CURLOPT_MIMEPOST, transfer.form) == CURLE_OK;
    }

    void Reap() {
        int left = 0;
        while (CURLMsg* message = curl->multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            const auto found = active.find(message->easy_handle);
            if (found == active.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            active.erase(found);
            curl->multi_remove_handle(multi, transfer->easy);
            Finish(std::move(transfer), message->data.result);
        }
    }

    void Finish(std::unique_ptr<Transfer> transfer, CURLcode result) {
        HttpsResponse response;
        curl->easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (transfer->overLimit || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = fmt::format("The response is larger than {} bytes", transfer->limit);
        } else if (result != CURLE_OK) {
            response.error = transfer->errorText[0] ? transfer->errorText : curl->easy_strerror(result);
        } else if (response.status < 200 || response.status > 299) {
            response.error = fmt::format("HTTP status {}", response.status);
        }
        if (result == CURLE_OK) response.body = std::move(transfer->body);
        Deliver(std::move(transfer->onDone), std::move(response));
    }

    static void Fail(std::unique_ptr<Transfer> transfer, std::string error) {
        HttpsResponse response;
        response.error = std::move(error);
        Deliver(std::move(transfer->onDone), std::move(response));
    }

    const Options options;
    std::thread thread;

    std::mutex lock;  // guards incoming, stopping, unavailable and the setting of curl and multi
    const Curl* curl = nullptr;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;
    std::string unavailable;  // why no request can be made, once that is known

    std::map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only
};

HttpsCurlClient::HttpsCurlClient() : HttpsCurlClient(Options{}) {}

HttpsCurlClient::HttpsCurlClient(Options options) : worker(std::make_unique<Worker>(std::move(options))) {}

HttpsCurlClient::~HttpsCurlClient() = default;

void HttpsCurlClient::Start(HttpsRequest request, Completion onDone) {
    worker->Add(std::move(request), std::move(onDone));
}

}  // namespace Platform
