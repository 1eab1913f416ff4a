// HttpsFetch: libcurl easy handle with peer and host verification on.
#include "HttpsFetch.h"

#include <curl/curl.h>

namespace ServerTesting {
namespace {

// Sends one HTTPS request through a fresh libcurl easy handle and gathers the answer into a
// FetchResult. HttpsGet, HttpsPostForm and HttpsPost create the handle, set what is particular to
// their request and pass it to Perform, which adds the common options and runs the transfer.
// During that transfer libcurl hands the received body to Append piece by piece. The form, the
// header list and the handle are released only after Perform returns, because the transfer still
// uses them.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    // Any other count than the one offered makes libcurl abort the transfer with a write error.
    return size * count;
}

// Runs a prepared handle with peer and host verification and collects the answer.
FetchResult Perform(CURL* curl, const std::string& url, const std::string& caFile) {
    FetchResult result;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        // An HTTP error such as 404 still counts as CURLE_OK here, so callers must look at status
        // as well as error.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        // The pointer belongs to the handle and is null without a Content-Type header, so the text
        // is copied before the caller cleans the handle up.
        if (type) result.contentType = type;
    } else {
        result.error = curl_easy_strerror(code);
    }
    return result;
}

}  // namespace

FetchResult HttpsGet(const std::string& url, const std::string& caFile) {
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    FetchResult result = Perform(curl, url, caFile);
    curl_easy_cleanup(curl);
    return result;
}

FetchResult HttpsPostForm(const std::string& url, const std::string& caFile,
                          const std::vector<FormField>& fields) {
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    curl_mime* form = curl_mime_init(curl);
    for (const FormField& field : fields) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, field.name.c_str());
        curl_mime_data(part, field.value.data(), field.value.size());
        if (!field.fileName.empty()) curl_mime_filename(part, field.fileName.c_str());
        if (!field.contentType.empty()) curl_mime_type(part, field.contentType.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    FetchResult result = Perform(curl, url, caFile);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return result;
}

FetchResult HttpsPost(const std::string& url, const std::string& caFile, const std::string& body,
                      const std::string& contentType) {
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    const std::string header = "Content-Type: " + contentType;
    curl_slist* headers = curl_slist_append(nullptr, header.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer without copying, so body must outlive Perform; the explicit size
    // below lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    FetchResult result = Perform(curl, url, caFile);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace ServerTesting
