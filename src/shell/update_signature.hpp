#pragma once
// Verification of a detached minisign signature with Ed25519.
// The public key is given as the Base64 text of a minisign public key file
// (a comment line, then the key line); the signature as the text of a
// minisign signature file. Both the signature of the message (plain or over
// its BLAKE2b-512 hash) and the global signature over the trusted comment
// must verify.
//
// Errors: a plain text saying which part failed. Threads: any; the file form
// blocks while it reads the file.

#include <filesystem>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::shell {

TextResult<void> verify_minisign(std::string_view public_key_file_base64,
                                 std::string_view signature_file, std::string_view message);

// The same for a file on disk, read in pieces when the signature is over its
// hash. `signature` is the signature file's text, or that text in Base64 as an
// update manifest carries it.
TextResult<void> verify_minisign_file(std::string_view public_key_file_base64,
                                      std::string_view signature,
                                      const std::filesystem::path& file);

}  // namespace tolvane::shell
