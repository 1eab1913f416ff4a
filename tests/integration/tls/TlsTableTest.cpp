// Both TLS clients, the game socket and the picture downloads, against a table of server identities
// made at test time: each bad certificate or protocol is refused by both, for the reason it is bad,
// and the good ones are taken by both. One rule for names: an alternative-name list, when there is
// one, is all that counts.
#include "TlsServer.h"

#include "platform/core/MainThreadQueue.h"
#include "platform/core/Settings.h"
#include "platform/net/BeastWebSocketClient.h"
#include "platform/net/HttpsCurlClient.h"
#include "platform/net/TrustStore.h"
#include "storage/TempFolder.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// OpenSSL objects are released by their own functions, not by delete; these two deleters let the
// smart pointers below own keys and certificates. Functions that only borrow take the raw pointer.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key EcKey() {
    return Key(EVP_EC_gen("P-256"));
}

// Filled by position, so the order of the fields matters to the callers. Days count from now and
// may be negative: -30 and -1 give a certificate that ended yesterday, 2 and 30 one that starts
// the day after tomorrow. The defaults make a leaf that is valid now.
struct CertSpec {
    std::string commonName;
    std::string altNames;  // as in an OpenSSL config, "DNS:localhost,IP:127.0.0.1"; empty: no list
    bool ca = false;
    long notBeforeDays = -1;
    long notAfterDays = 30;
    const EVP_MD* digest = EVP_sha256();
};

// The value is written as in an OpenSSL config file and parsed by the library. A failed assertion
// leaves only this helper, so Issue goes on and the test is marked as failed.
void AddExtension(X509* cert, X509V3_CTX& context, int nid, const std::string& value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    ASSERT_NE(extension, nullptr) << value;
    X509_add_ext(cert, extension, -1);
    // X509_add_ext puts a copy into the certificate, so this one still has to be freed here.
    X509_EXTENSION_free(extension);
}

// A certificate for `key`, signed by issuer (self-signed without one).
Cert Issue(const CertSpec& spec, EVP_PKEY* key, X509* issuer = nullptr, EVP_PKEY* issuerKey = nullptr) {
    // Shared by all calls, so that no two certificates from one issuer carry the same serial
    // number; the first gets 1001.
    static long serial = 1000;
    Cert cert(X509_new());
    // The field counts from zero: 2 means X.509 version 3, the version that has extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
    // The offset is in seconds from now, so -1 day becomes -86400.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), spec.notBeforeDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), spec.notAfterDays * 86400);
    // Must come before the extensions: the subject key identifier below is a hash of this key.
    X509_set_pubkey(cert.get(), key);
    // This points into the certificate itself, so adding the entry changes the subject in place.
    // Without an issuer the same name is used again as the issuer name, which makes the
    // certificate self-issued.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(spec.commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The extension builder takes what it needs from these two certificates: the key to hash from
    // the subject, and the key identifier to copy from the issuer.
    X509V3_set_ctx(&context, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
    AddExtension(cert.get(), context, NID_basic_constraints,
                 spec.ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    if (spec.ca) AddExtension(cert.get(), context, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert.get(), context, NID_subject_key_identifier, "hash");
    // Copies the issuer's subject key identifier, and "always" makes a missing one an error. An
    // issuer made by this function has one, because the line above is run for every certificate.
    if (issuer) AddExtension(cert.get(), context, NID_authority_key_identifier, "keyid:always");
    if (!spec.altNames.empty()) AddExtension(cert.get(), context, NID_subject_alt_name, spec.altNames);
    // Signing comes last because the signature covers all that was set before; a later change
    // would break it. Without an issuer key the certificate signs itself with its own key. The
    // check is an EXPECT, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_GT(X509_sign(cert.get(), issuerKey ? issuerKey : key, spec.digest), 0) << spec.commonName;
    return cert;
}

// The result of one connection attempt in a form both clients can fill, so that the tests can
// compare them. The reason stays empty when the connection was accepted.
struct Outcome {
    bool accepted = false;
    std::string reason;
};

// Opens one connection and turns the client's callbacks into a plain result. An open counts as
// accepted; an error counts as refused, with both of its texts joined so that a search finds the
// reason in either.
Outcome ThroughGameSocket(const std::string& host, int port, const std::string& caFile) {
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        std::optional<Outcome> outcome;
        void Set(Outcome value) {
            std::lock_guard guard(lock);
            // The first event decides: an error that follows a successful open, for example while
            // closing, does not turn it into a refusal.
            if (!outcome) outcome = std::move(value);
            changed.notify_all();
        }
    };
    // Each callback holds its own reference, so the lock and the result stay valid even for an
    // event that comes after this function has returned.
    auto shared = std::make_shared<Shared>();
    Platform::WebSocketEvents events;
    events.onOpen = [shared] { shared->Set({true, ""}); };
    events.onError = [shared](const std::string& message, const std::string& inner) {
        shared->Set({false, message + " / " + inner});
    };
    Platform::BeastWebSocketClient client("wss://" + host + ":" + std::to_string(port) + "/", events,
                                          {caFile, std::chrono::milliseconds(5000)});
    client.Open();
    std::unique_lock guard(shared->lock);
    // The predicate is checked before waiting, so an event that came before this line is not
    // missed, and a wake-up without an outcome does not end the wait.
    shared->changed.wait_for(guard, 10s, [&] { return shared->outcome.has_value(); });
    Outcome result = shared->outcome.value_or(Outcome{false, "no outcome"});
    // The result is already copied. Holding the lock through Close would block any callback that
    // came during it, and could hang the test if Close waited for that callback.
    guard.unlock();
    client.Close();
    return result;
}

// Takes no CA file: the tests put it into Settings under "caFile" before they call this. Only a
// good response with the test server's own body, "ok", counts as accepted, so an answer from
// elsewhere would not pass.
Outcome ThroughPictureDownload(Platform::HttpsClient& https, const std::string& host, int port) {
    std::optional<Platform::HttpsResponse> response;
    https.Get("https://" + host + ":" + std::to_string(port) + "/image/avatar/1",
              [&](const Platform::HttpsResponse& r) { response = r; });
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!response && std::chrono::steady_clock::now() < deadline) {
        // No application loop runs in a test, so the main thread's queue has to be emptied here
        // while waiting.
        Platform::MainThreadQueue::Instance().Drain();
        std::this_thread::sleep_for(2ms);  // a real server on real sockets
    }
    if (!response) return {false, "no outcome"};
    if (!response->Ok()) return {false, response->error};
    const std::string body(response->body.begin(), response->body.end());
    return {body == "ok", body == "ok" ? "" : "unexpected body " + body};
}

// Lets the expected fragments match whatever case the error texts use, so the fragments themselves
// must be in lower case. The lambda takes an unsigned char because tolower is undefined for
// negative values, which a plain char may hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Replaces the whole file, so it then holds this one certificate and nothing that was there
// before. The third test's cases and the rewritten CA file rely on that.
void WritePem(const std::string& path, X509* cert) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    PEM_write_X509(file, cert);
    std::fclose(file);
}

TEST(TlsClients, RefuseEveryBadIdentityForItsReasonAndTakeTheGoodOnes) {
    Testing::TempFolder folder;
    // The trusted root, and a root nobody trusts.
    const Key rootKey = EcKey();
    const Cert root = Issue({"Vorlo Test Root", "", true, -10, 3650}, rootKey.get());
    const Key strangerKey = EcKey();
    const Cert stranger = Issue({"Unknown Root", "", true, -10, 3650}, strangerKey.get());
    const std::string caFile = folder.File("ca.pem");
    WritePem(caFile, root.get());
    // For the picture downloads; the game socket is given the same file directly in each row.
    Platform::Settings::Instance().Set("caFile", caFile);

    const std::string both = "DNS:localhost,IP:127.0.0.1";
    const Key leafKey = EcKey();
    const Key middleKey = EcKey();
    // The two intermediates and the non-CA certificate below share one key. A leaf signed with it
    // has a valid signature under each of them, so what decides is the issuer's name, its CA flag
    // and the root above it, not a broken signature.
    const Cert middle =
        Issue({"Vorlo Test Intermediate", "", true, -10, 3650}, middleKey.get(), root.get(), rootKey.get());
    const Cert strangerMiddle = Issue({"Unknown Intermediate", "", true, -10, 3650}, middleKey.get(),
                                      stranger.get(), strangerKey.get());
    const Cert notCa = Issue({"Not A CA", "", false, -10, 3650}, middleKey.get(), root.get(), rootKey.get());
    const Key shortKey(EVP_RSA_gen(1024));

    // The pointers are borrowed, and the chain is sent as listed, leaf first. The maximum version
    // stands before the minimum here but after it in the server's identity, so take care when
    // adding a row or passing one on.
    struct Row {
        const char* name;
        std::vector<X509*> chain;
        EVP_PKEY* key;
        std::string host;
        const char* refusal;  // a part of the game socket's reason; null: taken
        int maxVersion = TLS1_3_VERSION;
        int minVersion = TLS1_2_VERSION;
    };
    // Owns the leaves until the test ends, since the rows and the servers keep only raw pointers.
    // Growth of the vector moves the owners, not the certificates, so those pointers stay good.
    std::vector<Cert> made;
    // Issues a leaf for the common leaf key unless another is given. The row must then name that
    // same key, as the RSA-1024 row does, or the server cannot load the pair. A null issuer gives
    // a self-signed leaf.
    auto leaf = [&](CertSpec spec, X509* issuer, EVP_PKEY* issuerKey, EVP_PKEY* key = nullptr) {
        made.push_back(Issue(spec, key ? key : leafKey.get(), issuer, issuerKey));
        return made.back().get();
    };
    const std::vector<Row> rows = {
        {"good, by host name",
         {leaf({"localhost", both}, root.get(), rootKey.get())},
         leafKey.get(),
         "localhost",
         nullptr},
        {"good, by address",
         {leaf({"localhost", both}, root.get(), rootKey.get())},
         leafKey.get(),
         "127.0.0.1",
         nullptr},
        {"good, through an intermediate that is sent",
         {leaf({"localhost", both}, middle.get(), middleKey.get()), middle.get()},
         leafKey.get(),
         "localhost",
         nullptr},
        {"common name only, no alternative names",
         {leaf({"localhost", ""}, root.get(), rootKey.get())},
         leafKey.get(),
         "localhost",
         nullptr},
        {"expired",
         {leaf({"localhost", both, false, -30, -1}, root.get(), rootKey.get())},
         leafKey.get(),
         "localhost",
         "certificate has expired"},
        {"not yet valid",
         {leaf({"localhost", both, false, 2, 30}, root.get(), rootKey.get())},
         leafKey.get(),
         "localhost",
         "certificate is not yet valid"},
        {"another host",
         {leaf({"example.invalid", "DNS:example.invalid"}, root.get(), rootKey.get())},
         leafKey.get(),
         "localhost",
         "hostname mismatch"},
        {"another address",
         {leaf({"localhost", "DNS:localhost,IP:127.0.0.2"}, root.get(), rootKey.get())},
         leafKey.get(),
         "127.0.0.1",
         "ip address mismatch"},
        {"common name only, beside a list of addresses",
         {leaf({"localhost", "IP:127.0.0.1"}, root.get(), rootKey.get())},
         leafKey.get(),
         "localhost",
         "hostname mismatch"},
        {"self-signed",
         {leaf({"localhost", both}, nullptr, nullptr)},
         leafKey.get(),
         "localhost",
         "self-signed certificate"},
        {"untrusted root, chain sent",
         {leaf({"localhost", both}, strangerMiddle.get(), middleKey.get()), strangerMiddle.get(),
          stranger.get()},
         leafKey.get(),
         "localhost",
         "self-signed certificate in certificate chain"},
        {"untrusted root, chain not sent",
         {leaf({"localhost", both}, strangerMiddle.get(), middleKey.get())},
         leafKey.get(),
         "localhost",
         "unable to get local issuer certificate"},
        {"trusted root, intermediate not sent",
         {leaf({"localhost", both}, middle.get(), middleKey.get())},
         leafKey.get(),
         "localhost",
         "unable to get local issuer certificate"},
        {"issuer that is no CA",
         {leaf({"localhost", both}, notCa.get(), middleKey.get()), notCa.get()},
         leafKey.get(),
         "localhost",
         "invalid ca certificate"},
        {"RSA-1024 key",
         {leaf({"localhost", both}, root.get(), rootKey.get(), shortKey.get())},
         shortKey.get(),
         "localhost",
         "key too weak"},
        {"SHA-1 signature",
         {leaf({"localhost", both, false, -1, 30, EVP_sha1()}, root.get(), rootKey.get())},
         leafKey.get(),
         "localhost",
         "digest algorithm too weak"},
        {"TLS 1.1 only",
         {leaf({"localhost", both}, root.get(), rootKey.get())},
         leafKey.get(),
         "localhost",
         "protocol",
         TLS1_1_VERSION,
         TLS1_1_VERSION},
    };

    Platform::HttpsCurlClient https;
    // Each row gets a server of its own on a new port, and both clients visit it one after the
    // other.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Testing::TlsServer server({row.chain, row.key, row.minVersion, row.maxVersion});
        ASSERT_NE(server.Port(), 0) << "the test server could not start";
        const Outcome game = ThroughGameSocket(row.host, server.Port(), caFile);
        const Outcome pictures = ThroughPictureDownload(https, row.host, server.Port());
        if (!row.refusal) {
            EXPECT_TRUE(game.accepted) << "game socket: " << game.reason;
            EXPECT_TRUE(pictures.accepted) << "pictures: " << pictures.reason;
            continue;
        }
        EXPECT_FALSE(game.accepted) << "the game socket took it";
        // The exact reason is compared for the game socket only; the picture download has to be
        // refused with some text, whatever its wording.
        EXPECT_NE(Lower(game.reason).find(row.refusal), std::string::npos) << "game socket: " << game.reason;
        EXPECT_FALSE(pictures.accepted) << "the picture download took it";
        EXPECT_FALSE(pictures.reason.empty());
    }
}

// The store of trusted certificates is parsed once and shared, one for each extra CA file: a root
// trusted through one file is trusted by no connection that named another file or none, and a file
// rewritten on disk is read again.
TEST(TlsClients, TheSharedTrustStoreKeepsEachCaFileToTheConnectionsThatNameIt) {
    Testing::TempFolder folder;
    const Key rootKey = EcKey();
    const Cert root = Issue({"Vorlo Test Root", "", true, -10, 3650}, rootKey.get());
    const Key otherKey = EcKey();
    const Cert other = Issue({"Other Test Root", "", true, -10, 3650}, otherKey.get());
    const std::string trusting = folder.File("trusting.pem"), unrelated = folder.File("unrelated.pem");
    WritePem(trusting, root.get());
    WritePem(unrelated, other.get());
    const Key leafKey = EcKey();
    const Cert leaf =
        Issue({"localhost", "DNS:localhost,IP:127.0.0.1"}, leafKey.get(), root.get(), rootKey.get());
    Testing::TlsServer server({{leaf.get()}, leafKey.get()});
    ASSERT_NE(server.Port(), 0);

    // Each Get hands the caller a reference that must be freed, even when the store is a shared
    // one.
    X509_STORE* first = Platform::TrustStore::Get(trusting);
    X509_STORE* again = Platform::TrustStore::Get(trusting);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again) << "parsed once, shared after";
    X509_STORE_free(again);

    Platform::HttpsCurlClient https;
    // Each client learns of the CA file in its own way, the downloads through Settings and the
    // game socket through its argument, so both must be set to the same file. The two have to
    // agree; the game socket's outcome is returned for closer checks.
    const auto both = [&](const std::string& caFile) {
        Platform::Settings::Instance().Set("caFile", caFile);
        const Outcome game = ThroughGameSocket("localhost", server.Port(), caFile);
        const Outcome pictures = ThroughPictureDownload(https, "localhost", server.Port());
        EXPECT_EQ(game.accepted, pictures.accepted)
            << caFile << ": " << game.reason << " / " << pictures.reason;
        return game;
    };
    // The trusted file comes again at the end, after an unrelated file and none at all, to show
    // that the uses in between neither spoil its store nor gain trust from it.
    for (const auto& [caFile, taken] : std::vector<std::pair<std::string, bool>>{
             {trusting, true}, {unrelated, false}, {"", false}, {trusting, true}}) {
        SCOPED_TRACE(caFile.empty() ? "the system's store alone" : caFile);
        const Outcome outcome = both(caFile);
        EXPECT_EQ(outcome.accepted, taken) << outcome.reason;
        if (!taken) {
            // The server sends the leaf alone, so a client without the root reports a missing
            // issuer.
            EXPECT_NE(Lower(outcome.reason).find("unable to get local issuer"), std::string::npos);
        }
    }

    // The same file with another root in it: read again, and the old root no longer counts.
    std::filesystem::last_write_time(trusting,
                                     std::filesystem::last_write_time(trusting) - std::chrono::hours(1));
    WritePem(trusting, other.get());
    X509_STORE* reread = Platform::TrustStore::Get(trusting);
    // The first store is still held here on purpose: were it freed earlier, the new one could be
    // given the same address and look unchanged.
    EXPECT_NE(reread, first);
    X509_STORE_free(reread);
    X509_STORE_free(first);
    // The file now holds only the other root, so the leaf, signed by the old one, must be refused
    // by both clients.
    EXPECT_FALSE(both(trusting).accepted);
}

// The system's roots: looked up in its folder of certificates named by subject hash when it has one,
// and the whole bundle read when SSL_CERT_FILE names one. A distinct extra CA file (an unrelated root)
// for each case makes each build a store of its own under the environment it sets.
TEST(TlsClients, TheSystemsRootsComeFromItsHashedFolderOrTheBundleItNames) {
    Testing::TempFolder folder;
    const Key rootKey = EcKey();
    const Cert root = Issue({"Vorlo System Root", "", true, -10, 3650}, rootKey.get());
    const Key otherKey = EcKey();
    const Cert other = Issue({"Another System Root", "", true, -10, 3650}, otherKey.get());
    const Key leafKey = EcKey();
    const Cert leaf =
        Issue({"localhost", "DNS:localhost,IP:127.0.0.1"}, leafKey.get(), root.get(), rootKey.get());
    Testing::TlsServer server({{leaf.get()}, leafKey.get()});
    ASSERT_NE(server.Port(), 0);

    // OpenSSL finds a certificate in such a folder by file name alone: the subject's hash as eight
    // hex digits, a dot and a counter that starts at 0. Ten characters and the closing zero fit
    // the buffer of 16.
    const auto hashedFolder = [&](const std::string& name, X509* cert) {
        const std::filesystem::path dir = folder.File(name);
        std::filesystem::create_directories(dir);
        char hashed[16];
        std::snprintf(hashed, sizeof hashed, "%08lx.0", X509_subject_name_hash(cert));
        WritePem((dir / hashed).string(), cert);
        return dir.string();
    };
    const std::string withRoot = hashedFolder("with-root", root.get());
    const std::string withOther = hashedFolder("with-other", other.get());
    const std::string bundle = folder.File("bundle.pem");
    WritePem(bundle, root.get());

    // The bundle case pairs the bundle with a folder that lacks the root, so only the bundle can
    // explain success. The list case puts the right folder second, so a lookup that stopped at the
    // first would fail.
    const struct {
        const char* name;
        std::string certDir, certFile;  // empty: unset
        bool taken;
    } cases[] = {
        {"the root in the hashed folder", withRoot, "", true},
        {"another root in the hashed folder", withOther, "", false},
        {"the root in the bundle SSL_CERT_FILE names", withOther, bundle, true},
        {"a folder list, the root in its second folder", withOther + ":" + withRoot, "", true},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty value removes the variable, so that a setting from the case before does not
        // carry over into this one.
        const auto set = [](const char* name, const std::string& value) {
            if (value.empty())
                unsetenv(name);
            else
                setenv(name, value.c_str(), 1);
        };
        set("SSL_CERT_DIR", c.certDir);
        set("SSL_CERT_FILE", c.certFile);
        // The names run from extra-1.pem to extra-4.pem. Each file holds the unrelated root, so it
        // can never be the reason the leaf is accepted.
        const std::string extra = folder.File("extra-" + std::to_string(++made) + ".pem");
        WritePem(extra, other.get());
        const Outcome outcome = ThroughGameSocket("localhost", server.Port(), extra);
        EXPECT_EQ(outcome.accepted, c.taken) << outcome.reason;
    }
    // The variables belong to the whole process; later tests would otherwise look for roots in
    // this test's folders.
    unsetenv("SSL_CERT_DIR");
    unsetenv("SSL_CERT_FILE");
}

}  // namespace
