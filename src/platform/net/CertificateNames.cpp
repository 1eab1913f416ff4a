// CertificateNames: the alternative-name list decides before the common name.
#include "platform/net/CertificateNames.h"

#include <openssl/x509v3.h>

namespace Platform {

namespace {

bool ListsNames(X509* certificate) {
    auto* names =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    if (!names) return false;
    bool listed = false;
    for (int i = 0; i < sk_GENERAL_NAME_num(names) && !listed; ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        listed = name->type == GEN_DNS || name->type == GEN_IPADD;
    }
    GENERAL_NAMES_free(names);
    return listed;
}

}  // namespace

bool CertificateNames::Match(X509* certificate, const std::string& host, bool isAddress) {
    if (!certificate || host.empty()) return false;
    unsigned int flags = X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS;
    // OpenSSL on its own falls back to the common name when the list holds addresses but no host
    // names; the picture downloads never do, and neither do we.
    if (ListsNames(certificate)) flags |= X509_CHECK_FLAG_NEVER_CHECK_SUBJECT;
    if (isAddress) return X509_check_ip_asc(certificate, host.c_str(), flags) == 1;
    return X509_check_host(certificate, host.data(), host.size(), flags, nullptr) == 1;
}

}  // namespace Platform
