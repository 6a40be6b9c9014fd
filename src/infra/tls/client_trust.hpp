#pragma once
// How a TLS client of this program checks the server it dialled, on
// OpenSSL's own handles (an Asio stream hands over its native ones), so that
// every client verifies the same way: the server's certificate chain against
// the system's trust store, and the certificate's names against the host.
// Verification cannot be turned off; a test may only add a certificate
// authority of its own to the store.
//
// Errors are the sentences below; an OpenSSL reason ends each. Threads: each
// call touches only the handle it is given.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

struct ssl_ctx_st;
struct ssl_st;

namespace tolvane::tls {

struct ClientTrust {
    // A PEM file of certificate authorities trusted beside the system's
    // store. Production code leaves it empty; tests point it at their own.
    std::optional<std::filesystem::path> extra_ca_file;
};

// Peer verification on, against the system's store and the extra file.
// Errors: "cannot load the system's trusted certificates: {reason}",
// "cannot load the trusted certificates in {file}: {reason}".
TextResult<void> verify_peers(ssl_ctx_st* context, const ClientTrust& trust);

// The host the connection must reach: its name is sent (SNI; never an
// address literal, which SNI does not carry) and the certificate must name
// it, as a DNS name or an IP address. `host` is without IPv6 brackets.
// Error: "cannot check the server's name {host}: {reason}".
TextResult<void> expect_host(ssl_st* connection, std::string_view host);

// Why the server's certificate was refused in a failed handshake
// ("self-signed certificate", "hostname mismatch"), or none when the
// certificate was not the cause.
std::optional<std::string> certificate_refusal(const ssl_st* connection);

}  // namespace tolvane::tls
