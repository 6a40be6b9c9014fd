/*
 * Checks minisign signatures over a message in memory or a file on disk. Both entry points first
 * call parse(), which decodes key and signature and refuses malformed or mismatched input before
 * the content is read or hashed. verify_parsed() then makes two Ed25519 checks: one over the
 * content, one over the signature with its trusted comment. The algorithm letters decide whether
 * the content itself or its BLAKE2b-512 hash is what was signed.
 */
#include "shell/update_signature.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "infra/crypto/base64.hpp"
#include "infra/crypto/digest.hpp"
#include "infra/crypto/ed25519.hpp"
#include "infra/file_bytes.hpp"

namespace tolvane::shell {
namespace {

// Sizes in bytes. With the two algorithm letters in front, a key decodes to 2 + 8 + 32 = 42 bytes
// and a signature to 2 + 8 + 64 = 74.
constexpr std::size_t KEY_ID_SIZE = 8;
constexpr std::size_t PUBLIC_KEY_SIZE = 32;
constexpr std::size_t SIGNATURE_SIZE = 64;
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";
constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment:";

// A line of a minisign file, or a manifest's field, in Base64; trailing white
// space is no part of it.
std::optional<std::string> base64_decode(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    std::expected<std::string, crypto::Base64Error> bytes = crypto::base64_decode(text);
    if (!bytes || bytes->empty()) return std::nullopt;
    return std::move(*bytes);
}

// The lines are views into text, which must outlive them. A final line break adds no empty line
// after it, while an empty line in the middle is kept and counts.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool ed25519_verifies(std::string_view public_key, std::string_view signature,
                      std::string_view message) {
    return crypto::ed25519_verify(public_key, signature, message) == crypto::SignatureCheck::Valid;
}

// A signature file read against its key, ready to check a message with.
struct ParsedSignature {
    std::string key;        // algorithm, key id, public key
    std::string signature;  // algorithm, key id, signature
    std::string global;     // signature over the signature and the trusted comment
    std::string trusted;    // the trusted comment's text
    bool prehashed = false;

    // Skips the 10 bytes of algorithm and key id. substr throws when the string is shorter, so the
    // lengths checked in parse() are a precondition.
    std::string_view public_key() const { return std::string_view(key).substr(2 + KEY_ID_SIZE); }
    std::string_view signature_bytes() const {
        return std::string_view(signature).substr(2 + KEY_ID_SIZE);
    }
};

TextResult<ParsedSignature> parse(std::string_view public_key_file_base64,
                                  std::string_view signature_file) {
    const auto fail = [](std::string_view text) { return std::unexpected(std::string(text)); };

    // The key is Base64 twice over: the configured text decodes to the key file, whose second line
    // decodes to the key bytes. The first line is not looked at.
    const std::optional<std::string> key_file = base64_decode(public_key_file_base64);
    const std::vector<std::string_view> key_lines =
        key_file ? lines_of(*key_file) : std::vector<std::string_view>{};
    const std::optional<std::string> key =
        key_lines.size() >= 2 ? base64_decode(key_lines[1]) : std::nullopt;
    if (!key || key->size() != 2 + KEY_ID_SIZE + PUBLIC_KEY_SIZE || !key->starts_with("Ed")) {
        return fail("the update verification key is not a minisign public key");
    }

    const std::vector<std::string_view> lines = lines_of(signature_file);
    const std::optional<std::string> signature =
        lines.size() >= 4 ? base64_decode(lines[1]) : std::nullopt;
    const std::optional<std::string> global =
        lines.size() >= 4 ? base64_decode(lines[3]) : std::nullopt;
    // Four lines are needed: a comment, the signature, the trusted comment and the global
    // signature. Fewer leave both optionals empty and end here, so lines[2] is read only when it
    // exists.
    if (!signature || signature->size() != 2 + KEY_ID_SIZE + SIGNATURE_SIZE || !global ||
        global->size() != SIGNATURE_SIZE || !lines[2].starts_with(TRUSTED_PREFIX)) {
        return fail("the update signature is not a minisign signature");
    }
    // The case of the second letter matters: "Ed" signs the content itself, "ED" its hash. The key
    // carries "Ed" for both.
    const std::string_view algorithm = std::string_view(*signature).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") {
        return fail("the update signature uses an unknown algorithm");
    }
    // Compares bytes 2 to 9, the key ids, so that a wrong key gets its own message instead of a
    // failed verification.
    if (signature->compare(2, KEY_ID_SIZE, *key, 2, KEY_ID_SIZE) != 0) {
        return fail("the update is signed with a different key");
    }
    return ParsedSignature{.key = *key,
                           .signature = *signature,
                           .global = *global,
                           .trusted = std::string(lines[2].substr(TRUSTED_PREFIX.size())),
                           .prehashed = algorithm == "ED"};
}

// `signed_bytes`: the message itself, or its BLAKE2b-512 hash for a prehashed signature.
TextResult<void> verify_parsed(const ParsedSignature& parsed, std::string_view signed_bytes) {
    if (!ed25519_verifies(parsed.public_key(), parsed.signature_bytes(), signed_bytes)) {
        return std::unexpected(std::string("the update signature does not match its content"));
    }
    // The second signature covers the 64 signature bytes followed by the comment's text without
    // its prefix. That binds the comment to this signature; one moved over from another signature
    // fails here.
    const std::string trusted = std::string(parsed.signature_bytes()) + parsed.trusted;
    if (!ed25519_verifies(parsed.public_key(), parsed.global, trusted)) {
        return std::unexpected(
            std::string("the update signature's trusted comment does not verify"));
    }
    return {};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Hashes the file piece by piece, so a large package never sits in memory whole.
TextResult<crypto::Blake2b512Digest> blake2b512_of_file(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
    const auto unreadable = [&path] {
        return std::unexpected(fmt::format("the update package {} could not be read: {}",
                                           path.filename().string(), std::strerror(errno)));
    };
    if (!file) return unreadable();
    crypto::Blake2b512Hasher hasher;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file.get());
        hasher.update(std::string_view(buffer.data(), read));
        // A package of 70000 bytes comes as 65536 and 4464, and the short read ends the loop. One
        // of exactly 65536 bytes needs a second read of 0, which adds nothing to the hash.
        if (read < buffer.size()) break;
    }
    // A short read means either the end or an error; without this test the hash of a partly read
    // file would be returned.
    if (std::ferror(file.get())) return unreadable();
    return hasher.finish();
}

}  // namespace

TextResult<void> verify_minisign(std::string_view public_key_file_base64,
                                 std::string_view signature_file, std::string_view message) {
    const ParsedSignature parsed = TRY(parse(public_key_file_base64, signature_file));
    if (!parsed.prehashed) return verify_parsed(parsed, message);
    const crypto::Blake2b512Digest hashed = crypto::blake2b512(message);
    return verify_parsed(parsed, crypto::digest_bytes(hashed));
}

TextResult<void> verify_minisign_file(std::string_view public_key_file_base64,
                                      std::string_view signature,
                                      const std::filesystem::path& file) {
    std::string signature_file(signature);
    // The field may hold the signature file as plain text or the whole file in Base64. Text that
    // fails to decode becomes an empty file, which parse() refuses for lack of lines.
    if (!signature.starts_with(UNTRUSTED_PREFIX)) {
        signature_file = base64_decode(signature).value_or(std::string());
    }
    const ParsedSignature parsed = TRY(parse(public_key_file_base64, signature_file));
    if (parsed.prehashed) {
        const crypto::Blake2b512Digest hashed = TRY(blake2b512_of_file(file));
        return verify_parsed(parsed, crypto::digest_bytes(hashed));
    }
    // The legacy form signs the message itself, which Ed25519 cannot take in pieces.
    std::expected<std::string, IoError> bytes = read_file_bytes(file);
    if (!bytes) {
        return std::unexpected(fmt::format("the update package {} could not be read: {}",
                                           file.filename().string(), bytes.error().message()));
    }
    return verify_parsed(parsed, *bytes);
}

}  // namespace tolvane::shell
