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

namespace Platform {
namespace {

struct Transfer {
    Transfer(HttpsRequest request, HttpsClient::Completion onDone, std::size_t limit)
        : request(std::move(request)), onDone(std::move(onDone)), limit(limit) {}
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (form) curl_mime_free(form);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    HttpsRequest request;
    HttpsClient::Completion onDone;
    std::size_t limit;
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

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Error("Could not start libcurl");
    });
}

void Deliver(HttpsClient::Completion onDone, HttpsResponse response) {
    auto shared = std::make_shared<HttpsResponse>(std::move(response));
    MainThreadQueue::Instance().Post([onDone = std::move(onDone), shared] { onDone(*shared); });
}

}  // namespace

class HttpsCurlClient::Worker {
  public:
    explicit Worker(Options options) : options(options) {
        InitCurlOnce();
        multi = curl_multi_init();
        if (!multi) {
            Log::Error("Could not start the HTTPS client");
            return;
        }
        thread = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        if (!multi) return;
        curl_multi_wakeup(multi);
        thread.join();
        for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
        curl_multi_cleanup(multi);
    }

    void Add(HttpsRequest request, Completion onDone) {
        auto transfer =
            std::make_unique<Transfer>(std::move(request), std::move(onDone), options.maxBodyBytes);
        if (!multi) return Fail(std::move(transfer), "The HTTPS client is not running");
        {
            std::lock_guard guard(lock);
            incoming.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi);
    }

  private:
    void Run() {
        while (true) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard guard(lock);
                if (stopping) return;
                fresh.swap(incoming);
            }
            for (auto& transfer : fresh) Begin(std::move(transfer));
            int running = 0;
            curl_multi_perform(multi, &running);
            Reap();
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void Begin(std::unique_ptr<Transfer> transfer) {
        if (!IsHttps(transfer->request.url))
            return Fail(std::move(transfer), "Only https:// addresses are fetched");
        transfer->easy = curl_easy_init();
        if (!transfer->easy) return Fail(std::move(transfer), "Could not start an HTTPS request");
        CURL* easy = transfer->easy;
        curl_easy_setopt(easy, CURLOPT_URL, transfer->request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        // curl's own bundle and cache stay unused: PrepareTls hands the connection the shared store of
        // the system's certificates plus this request's CA file, and nothing another file added.
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &PrepareTls);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Vorlo");
        if (transfer->request.method == HttpsRequest::Method::PostMultipart && !BuildForm(*transfer))
            return Fail(std::move(transfer), "Could not build the upload form");
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            return Fail(std::move(transfer), "Could not start an HTTPS request");
        active.emplace(easy, std::move(transfer));
    }

    static bool BuildForm(Transfer& transfer) {
        transfer.form = curl_mime_init(transfer.easy);
        if (!transfer.form) return false;
        for (const HttpsPart& part : transfer.request.parts) {
            curl_mimepart* field = curl_mime_addpart(transfer.form);
            if (!field || curl_mime_name(field, part.name.c_str()) != CURLE_OK ||
                curl_mime_data(field, part.value.data(), part.value.size()) != CURLE_OK)
                return false;
            if (part.IsFile() && (curl_mime_filename(field, part.fileName.c_str()) != CURLE_OK ||
                                  curl_mime_type(field, part.contentType.c_str()) != CURLE_OK))
                return false;
        }
        return curl_easy_setopt(transfer.easy, CURLOPT_MIMEPOST, transfer.form) == CURLE_OK;
    }

    void Reap() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            const auto found = active.find(message->easy_handle);
            if (found == active.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            active.erase(found);
            curl_multi_remove_handle(multi, transfer->easy);
            Finish(std::move(transfer), message->data.result);
        }
    }

    void Finish(std::unique_ptr<Transfer> transfer, CURLcode result) {
        HttpsResponse response;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (transfer->overLimit || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = fmt::format("The response is larger than {} bytes", transfer->limit);
        } else if (result != CURLE_OK) {
            response.error = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(result);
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
    CURLM* multi = nullptr;
    std::thread thread;

    std::mutex lock;  // guards incoming, stopping
    std::vector<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;

    std::map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only
};

HttpsCurlClient::HttpsCurlClient() : HttpsCurlClient(Options{}) {}

HttpsCurlClient::HttpsCurlClient(Options options) : worker(std::make_unique<Worker>(options)) {}

HttpsCurlClient::~HttpsCurlClient() = default;

void HttpsCurlClient::Start(HttpsRequest request, Completion onDone) {
    worker->Add(std::move(request), std::move(onDone));
}

}  // namespace Platform
