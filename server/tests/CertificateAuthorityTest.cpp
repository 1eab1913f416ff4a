// CertificateAuthority: CA reuse, re-issue on new names, and certificates a TLS client accepts.
#include "CertificateAuthority.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ServerTesting {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

X509* LoadCertificate(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return nullptr;
    X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    return certificate;
}

// Whether the server certificate chains to the CA and is valid for host, as a client checks it.
bool Accepted(const Server::CertificateFiles& files, const std::string& host) {
    X509* ca = LoadCertificate(files.caCertificate);
    X509* leaf = LoadCertificate(files.serverCertificate);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, ca);
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, leaf, nullptr);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    if (host.find_first_not_of("0123456789.") == std::string::npos)
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    else
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    const bool ok = X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    X509_free(leaf);
    X509_free(ca);
    return ok;
}

class CertificateAuthorityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlo-ca-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(CertificateAuthorityTest, IssuesForTheNamesAndReusesTheCa) {
    const auto files = Server::CertificateAuthority::Prepare(dir, {"localhost", "127.0.0.1"});
    EXPECT_TRUE(Accepted(files, "localhost"));
    EXPECT_TRUE(Accepted(files, "127.0.0.1"));
    EXPECT_FALSE(Accepted(files, "example.test"));
    EXPECT_FALSE(Accepted(files, "127.0.0.2"));
    struct stat info {};
    ASSERT_EQ(stat((dir + "/ca-key.pem").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(files.serverKey.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string ca = ReadFile(files.caCertificate);
    const std::string leaf = ReadFile(files.serverCertificate);
    Server::CertificateAuthority::Prepare(dir, {"127.0.0.1", "LOCALHOST"});
    EXPECT_EQ(ReadFile(files.caCertificate), ca);
    EXPECT_EQ(ReadFile(files.serverCertificate), leaf) << "same names, so the certificate stays";

    const auto renamed = Server::CertificateAuthority::Prepare(dir, {"example.test"});
    EXPECT_EQ(ReadFile(files.caCertificate), ca);
    EXPECT_NE(ReadFile(files.serverCertificate), leaf);
    EXPECT_TRUE(Accepted(renamed, "example.test"));
    EXPECT_FALSE(Accepted(renamed, "localhost"));
}

TEST_F(CertificateAuthorityTest, CorruptFilesAreReplacedAndBadNamesRefused) {
    Server::CertificateAuthority::Prepare(dir, {"localhost"});
    std::ofstream(dir + "/ca-key.pem") << "-----BEGIN PRIVATE KEY-----\ngarbage\n";
    std::ofstream(dir + "/server.pem") << "nothing";
    const auto files = Server::CertificateAuthority::Prepare(dir, {"localhost"});
    EXPECT_TRUE(Accepted(files, "localhost"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/ca-key.pem.unusable"));

    EXPECT_THROW(Server::CertificateAuthority::Prepare(dir, {"bad,DNS:evil.example"}), std::runtime_error);
    EXPECT_THROW(Server::CertificateAuthority::Prepare(dir, {}), std::runtime_error);
    EXPECT_EQ(Server::CertificateAuthority::SplitNames(" a.test, ,127.0.0.1,"),
              (std::vector<std::string>{"a.test", "127.0.0.1"}));
}

}  // namespace
}  // namespace ServerTesting
