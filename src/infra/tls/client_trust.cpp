/*
 * Makes OpenSSL check the server a client connects to, and puts its reasons into error texts.
 * verify_peers comes first, since a connection copies the context's verify settings when it is
 * created. expect_host follows on each connection before its handshake, and certificate_refusal
 * reads the verdict afterwards.
 */
#include "infra/tls/client_trust.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace tolvane::tls {
namespace {

// The reason of OpenSSL's latest error, clearing its queue.
std::string library_reason() {
    // The queue belongs to the thread; entries left in it could be taken for the reason of a later
    // failure.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    return reason != nullptr ? reason : "unknown error";
}

bool is_address_literal(const std::string& host) {
    // Room for either family: IPv4 fills 4 bytes, IPv6 all 16.
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

}  // namespace

TextResult<void> verify_peers(ssl_ctx_st* context, const ClientTrust& trust) {
    // In a client this mode ends the handshake when the chain is refused; the null callback leaves
    // OpenSSL's verdict as it is.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_set_default_verify_paths(context) != 1) {
        return std::unexpected(
            fmt::format("cannot load the system's trusted certificates: {}", library_reason()));
    }
    if (trust.extra_ca_file &&
        SSL_CTX_load_verify_file(context, trust.extra_ca_file->c_str()) != 1) {
        return std::unexpected(fmt::format("cannot load the trusted certificates in {}: {}",
                                           trust.extra_ca_file->string(), library_reason()));
    }
    return {};
}

TextResult<void> expect_host(ssl_st* connection, std::string_view host) {
    // The C calls below need a terminating null, which a string_view does not promise.
    const std::string name(host);
    const bool address = is_address_literal(name);
    X509_VERIFY_PARAM* checks = SSL_get0_param(connection);
    // SSL_set_tlsext_host_name, spelt out: the macro casts in the C way.
    const auto send_name = [&] {
        return SSL_ctrl(connection, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                        const_cast<char*>(name.c_str())) == 1;
    };
    const bool set = address ? X509_VERIFY_PARAM_set1_ip_asc(checks, name.c_str()) == 1
                             : send_name() && SSL_set1_host(connection, name.c_str()) == 1;
    if (!set) {
        return std::unexpected(
            fmt::format("cannot check the server's name {}: {}", name, library_reason()));
    }
    return {};
}

std::optional<std::string> certificate_refusal(const ssl_st* connection) {
    const long result = SSL_get_verify_result(connection);
    // OpenSSL also answers X509_V_OK when the peer presented no certificate.
    if (result == X509_V_OK) return std::nullopt;
    return std::string(X509_verify_cert_error_string(result));
}

}  // namespace tolvane::tls
