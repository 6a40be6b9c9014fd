#pragma once
// Verification of a detached minisign signature with Ed25519 (OpenSSL).
// The public key is given as the Base64 text of a minisign public key file
// (a comment line, then the key line); the signature as the text of a
// minisign signature file. Both the signature of the message (plain or over
// its BLAKE2b-512 hash) and the global signature over the trusted comment
// must verify.
//
// Errors: a plain text saying which part failed. Threads: any.

#include <string_view>

#include "infra/result.hpp"

namespace tolvane::shell {

TextResult<void> verify_minisign(std::string_view public_key_file_base64,
                                 std::string_view signature_file, std::string_view message);

}  // namespace tolvane::shell
