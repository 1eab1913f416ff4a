// CertificateAuthority: keys and certificates through OpenSSL's C API (EVP_PKEY, X509).
#include "CertificateAuthority.h"

#include "AtomicFile.h"

#include "platform/core/Log.h"

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <stdexcept>

namespace Server {
namespace {

// Settles the authority and server certificate files in one folder and returns the paths a server
// needs. Prepare first reduces the names to a canonical set, then loads or makes the authority,
// and only then judges the server certificate, because that check needs the authority's public
// key. The PEM files are the only state kept between calls. A new authority makes the old server
// certificate fail its signature check, so the same call issues a new one. OpenSSL failures
// surface as std::runtime_error through Check and Fail.
constexpr long kDay = 24L * 60 * 60;
constexpr long kCaLifetime = 10 * 365 * kDay;
constexpr long kServerLifetime = 365 * kDay;
// Applies to both certificates, and is tested only when Prepare runs. A server certificate made
// for 365 days is replaced by the first call after day 335.
constexpr long kRenewBefore = 30 * kDay;

// One deleter for the OpenSSL types used here: the pointer type picks the overload, so a new type
// needs its own line.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
    void operator()(GENERAL_NAMES* p) const { GENERAL_NAMES_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;

[[noreturn]] void Fail(const std::string& what) {
    char buffer[256] = "";
    // Reports the earliest queued OpenSSL error and drops the rest, so that a later failure does
    // not show a stale cause.
    ERR_error_string_n(ERR_get_error(), buffer, sizeof buffer);
    ERR_clear_error();
    throw std::runtime_error(what + ": " + buffer);
}

// Fits only calls that return exactly 1 on success. X509_sign returns the signature's size, so its
// callers test for <= 0 instead.
void Check(int result, const std::string& what) {
    if (result != 1) Fail(what);
}

// A name as it appears in a subjectAltName: "IP:127.0.0.1" or "DNS:localhost". IP addresses are
// written in their canonical form so that stored and configured names compare equal.
std::string AltName(const std::string& name) {
    unsigned char address[16];
    char text[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, name.c_str(), address) == 1)
        return "IP:" + std::string(inet_ntop(AF_INET, address, text, sizeof text));
    if (inet_pton(AF_INET6, name.c_str(), address) == 1)
        return "IP:" + std::string(inet_ntop(AF_INET6, address, text, sizeof text));
    // The allowed characters also keep commas and colons out, which would change the meaning of
    // the extension text that IssueServerCertificate joins from these names.
    const bool valid =
        !name.empty() && name.size() <= 253 && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '.' || c == '*';
        });
    if (!valid) throw std::runtime_error("not a host name or IP address: " + name);
    // DNS names ignore case, so "LocalHost" and "localhost" must become the same entry.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return "DNS:" + lower;
}

// The set sorts the names and merges duplicates, so reordering the configured list does not cause
// a new certificate.
std::set<std::string> WantedNames(const std::vector<std::string>& names) {
    std::set<std::string> wanted;
    for (const auto& name : names) wanted.insert(AltName(name));
    if (wanted.empty()) throw std::runtime_error("the server certificate needs at least one name");
    return wanted;
}

std::set<std::string> CertificateNames(X509* certificate) {
    std::set<std::string> found;
    std::unique_ptr<GENERAL_NAMES, Free> names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    // A certificate without alternative names gives an empty set, which cannot equal the wanted
    // one because WantedNames refuses an empty list.
    if (!names) return found;
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type == GEN_DNS) {
            const auto* text = reinterpret_cast<const char*>(ASN1_STRING_get0_data(name->d.dNSName));
            found.insert(
                AltName(std::string(text, static_cast<std::size_t>(ASN1_STRING_length(name->d.dNSName)))));
        } else if (name->type == GEN_IPADD) {
            const int length = ASN1_STRING_length(name->d.iPAddress);
            char text[INET6_ADDRSTRLEN];
            // The certificate holds an address as raw bytes, 4 for IPv4 and 16 for IPv6; an entry
            // of another length is left out of the set.
            const int family = length == 4 ? AF_INET : length == 16 ? AF_INET6 : -1;
            if (family < 0 || !inet_ntop(family, ASN1_STRING_get0_data(name->d.iPAddress), text, sizeof text))
                continue;
            found.insert("IP:" + std::string(text));
        }
    }
    return found;
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    if (!key) Fail("cannot generate a key");
    return key;
}

// No cipher is passed, so the PEM text holds the private key unencrypted. Callers must write it
// with mode 0600.
std::string KeyPem(EVP_PKEY* key) {
    std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
    Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr),
          "cannot write a key");
    char* data = nullptr;
    // data points into memory the BIO owns, so it is copied into a string before the BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string CertificatePem(X509* certificate) {
    std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
    Check(PEM_write_bio_X509(bio.get(), certificate), "cannot write a certificate");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// Null covers both an unreadable file and text that does not parse as a key; callers treat the two
// alike. Clearing the error queue keeps an expected miss out of later messages.
Key ReadKey(const std::string& path) {
    std::string pem;
    if (!AtomicFile::Read(path, pem)) return nullptr;
    std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    return key;
}

Certificate ReadCertificate(const std::string& path) {
    std::string pem;
    if (!AtomicFile::Read(path, pem)) return nullptr;
    // The BIO reads straight from pem without copying it, so pem must outlive it.
    std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Certificate certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    return certificate;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context lets "hash" find the subject's public key and "keyid:always" find the issuer's
    // key identifier. The public key must therefore be set before this runs, and the authority
    // must already carry its own identifier.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Free> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    if (!extension) Fail("cannot make the extension " + value);
    // X509_add_ext stores a copy, so the local extension is still freed here. The position -1
    // appends it.
    Check(X509_add_ext(certificate, extension.get(), -1), "cannot add the extension " + value);
}

// A certificate for key, valid from an hour ago for lifetime seconds, with a random serial.
Certificate NewCertificate(EVP_PKEY* key, const std::string& commonName, long lifetime) {
    Certificate certificate(X509_new());
    if (!certificate) Fail("cannot make a certificate");
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    Check(X509_set_version(certificate.get(), 2), "cannot set the version");
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial), "cannot make a serial number");
    // Clearing the top bit keeps the number below 2^127, so it encodes as a positive integer in at
    // most 16 bytes.
    serial[0] &= 0x7F;
    std::unique_ptr<BIGNUM, Free> number(BN_bin2bn(serial, sizeof serial, nullptr));
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get())))
        Fail("cannot set the serial number");
    // Starting an hour back lets a client whose clock is slightly behind accept a fresh
    // certificate. The lifetime itself counts from now.
    if (!X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), lifetime))
        Fail("cannot set the validity");
    Check(X509_set_pubkey(certificate.get(), key), "cannot set the public key");
    // This points at the name inside the certificate, so the entries added below change it
    // directly. The issuer is left to the caller, which must set it before signing.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    Check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vorlo"),
                                     -1, -1, 0),
          "cannot set the subject");
    Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0),
          "cannot set the subject");
    return certificate;
}

bool ExpiresWithin(X509* certificate, long seconds) {
    std::time_t limit = std::time(nullptr) + seconds;
    // X509_cmp_time returns 0 on error, so a date that cannot be read counts as expiring.
    return X509_cmp_time(X509_get0_notAfter(certificate), &limit) <= 0;
}

// Moves a file that cannot be used out of the way, keeping it for inspection.
void SetAside(const std::string& path) {
    const std::string aside = path + ".unusable";
    // The rename replaces an earlier ".unusable" file, so only the latest one is kept. A missing
    // file just fails the rename, without a warning.
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        Platform::Log::Warning("Moved the unusable {} to {}", path, aside);
}

struct Authority {
    Key key;
    Certificate certificate;
};

Authority LoadOrCreateAuthority(const std::string& certPath, const std::string& keyPath) {
    Authority authority{ReadKey(keyPath), ReadCertificate(certPath)};
    if (authority.key && authority.certificate &&
        X509_check_private_key(authority.certificate.get(), authority.key.get()) == 1 &&
        !ExpiresWithin(authority.certificate.get(), kRenewBefore))
        return authority;
    ERR_clear_error();
    // On a first start neither file loads, so nothing is reported or moved. If either one loaded,
    // both paths are cleared, since a key and certificate are only useful as a pair.
    if (authority.key || authority.certificate) {
        Platform::Log::Error(
            "The certificate authority in {} is unusable (corrupt, mismatched or expiring); making a new "
            "one. "
            "Clients must trust the new {}",
            certPath, certPath);
        SetAside(certPath);
        SetAside(keyPath);
    }
    authority.key = NewKey();
    authority.certificate = NewCertificate(authority.key.get(), "Vorlo Development CA", kCaLifetime);
    X509* certificate = authority.certificate.get();
    // The authority signs itself, so its issuer is its own subject.
    Check(X509_set_issuer_name(certificate, X509_get_subject_name(certificate)), "cannot set the issuer");
    // pathlen:0 lets this authority sign server certificates but no further authorities beneath
    // it.
    AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers the fields and extensions set above.
    if (X509_sign(certificate, authority.key.get(), EVP_sha256()) <= 0)
        Fail("cannot sign the CA certificate");
    // The two writes are not one step. If only the key gets written, the next call finds no
    // matching certificate and makes a new pair.
    AtomicFile::Write(keyPath, KeyPem(authority.key.get()), 0600);
    AtomicFile::Write(certPath, CertificatePem(certificate));
    Platform::Log::Info("Created a new certificate authority in {}", certPath);
    return authority;
}

bool ServerCertificateUsable(const std::string& certPath, const std::string& keyPath,
                             const Authority& authority, const std::set<std::string>& wanted) {
    const Key key = ReadKey(keyPath);
    const Certificate certificate = ReadCertificate(certPath);
    // The null tests must come first because the later checks use both pointers. X509_verify
    // checks only the signature, so expiry and names have tests of their own.
    const bool usable = key && certificate && X509_check_private_key(certificate.get(), key.get()) == 1 &&
                        X509_verify(certificate.get(), X509_get0_pubkey(authority.certificate.get())) == 1 &&
                        !ExpiresWithin(certificate.get(), kRenewBefore) &&
                        CertificateNames(certificate.get()) == wanted;
    ERR_clear_error();
    return usable;
}

void IssueServerCertificate(const std::string& certPath, const std::string& keyPath,
                            const Authority& authority, const std::set<std::string>& wanted) {
    // Each issue gets a fresh key, so the key file and certificate file must be replaced together.
    const Key key = NewKey();
    Certificate certificate = NewCertificate(key.get(), "Vorlo Development Server", kServerLifetime);
    Check(X509_set_issuer_name(certificate.get(), X509_get_subject_name(authority.certificate.get())),
          "cannot set the issuer");
    std::string altNames;
    for (const auto& name : wanted) altNames += (altNames.empty() ? "" : ",") + name;
    AddExtension(certificate.get(), authority.certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(certificate.get(), authority.certificate.get(), NID_key_usage,
                 "critical,digitalSignature,keyEncipherment");
    AddExtension(certificate.get(), authority.certificate.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(certificate.get(), authority.certificate.get(), NID_subject_alt_name, altNames);
    AddExtension(certificate.get(), authority.certificate.get(), NID_subject_key_identifier, "hash");
    AddExtension(certificate.get(), authority.certificate.get(), NID_authority_key_identifier,
                 "keyid:always");
    if (X509_sign(certificate.get(), authority.key.get(), EVP_sha256()) <= 0)
        Fail("cannot sign the server certificate");
    AtomicFile::Write(keyPath, KeyPem(key.get()), 0600);
    AtomicFile::Write(certPath, CertificatePem(certificate.get()));
    Platform::Log::Info("Issued a server certificate for {}", altNames);
}

}  // namespace

// For "a, b" the first pass takes "a" and sets start to 2; the second finds no comma, so end
// becomes 4, the list's size, and " b" is trimmed to "b". start is then 5 and the loop ends. A
// piece of only blanks trims to nothing and is dropped.
std::vector<std::string> CertificateAuthority::SplitNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        std::string name = list.substr(start, end - start);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

CertificateFiles CertificateAuthority::Prepare(const std::string& dir,
                                               const std::vector<std::string>& names) {
    // A bad or empty name list throws here, before any file is read or replaced.
    const std::set<std::string> wanted = WantedNames(names);
    const CertificateFiles files{dir + "/ca.pem", dir + "/server.pem", dir + "/server-key.pem"};
    const Authority authority = LoadOrCreateAuthority(files.caCertificate, dir + "/ca-key.pem");
    if (!ServerCertificateUsable(files.serverCertificate, files.serverKey, authority, wanted))
        IssueServerCertificate(files.serverCertificate, files.serverKey, authority, wanted);
    return files;
}

}  // namespace Server
