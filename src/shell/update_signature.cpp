#include "shell/update_signature.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "infra/file_bytes.hpp"

namespace tolvane::shell {
namespace {

constexpr std::size_t KEY_ID_SIZE = 8;
constexpr std::size_t PUBLIC_KEY_SIZE = 32;
constexpr std::size_t SIGNATURE_SIZE = 64;
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";
constexpr std::string_view UNTRUSTED_PREFIX = "untrusted comment:";

std::optional<std::string> base64_decode(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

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

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

bool ed25519_verifies(std::string_view public_key, std::string_view signature,
                      std::string_view message) {
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(public_key.data()),
        public_key.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

std::optional<std::string> blake2b512(std::string_view message) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &size, EVP_blake2b512(),
                   nullptr) != 1) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(digest.data()), size);
}

// A signature file read against its key, ready to check a message with.
struct ParsedSignature {
    std::string key;        // algorithm, key id, public key
    std::string signature;  // algorithm, key id, signature
    std::string global;     // signature over the signature and the trusted comment
    std::string trusted;    // the trusted comment's text
    bool prehashed = false;

    std::string_view public_key() const { return std::string_view(key).substr(2 + KEY_ID_SIZE); }
    std::string_view signature_bytes() const {
        return std::string_view(signature).substr(2 + KEY_ID_SIZE);
    }
};

TextResult<ParsedSignature> parse(std::string_view public_key_file_base64,
                                  std::string_view signature_file) {
    const auto fail = [](std::string_view text) { return std::unexpected(std::string(text)); };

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
    if (!signature || signature->size() != 2 + KEY_ID_SIZE + SIGNATURE_SIZE || !global ||
        global->size() != SIGNATURE_SIZE || !lines[2].starts_with(TRUSTED_PREFIX)) {
        return fail("the update signature is not a minisign signature");
    }
    const std::string_view algorithm = std::string_view(*signature).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") {
        return fail("the update signature uses an unknown algorithm");
    }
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
TextResult<std::string> blake2b512_of_file(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    const auto unreadable = [&path] {
        return std::unexpected(fmt::format("the update package {} could not be read: {}",
                                           path.filename().string(), std::strerror(errno)));
    };
    if (!file) return unreadable();
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1) {
        return std::unexpected(std::string("the update signature could not be checked"));
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (read > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), read) != 1) {
            return std::unexpected(std::string("the update signature could not be checked"));
        }
        if (read < buffer.size()) break;
    }
    if (std::ferror(file.get())) return unreadable();
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &size) != 1) {
        return std::unexpected(std::string("the update signature could not be checked"));
    }
    return std::string(reinterpret_cast<const char*>(digest.data()), size);
}

}  // namespace

TextResult<void> verify_minisign(std::string_view public_key_file_base64,
                                 std::string_view signature_file, std::string_view message) {
    const ParsedSignature parsed = TRY(parse(public_key_file_base64, signature_file));
    if (!parsed.prehashed) return verify_parsed(parsed, message);
    const std::optional<std::string> hashed = blake2b512(message);
    if (!hashed) return std::unexpected(std::string("the update signature could not be checked"));
    return verify_parsed(parsed, *hashed);
}

TextResult<void> verify_minisign_file(std::string_view public_key_file_base64,
                                      std::string_view signature,
                                      const std::filesystem::path& file) {
    std::string signature_file(signature);
    if (!signature.starts_with(UNTRUSTED_PREFIX)) {
        signature_file = base64_decode(signature).value_or(std::string());
    }
    const ParsedSignature parsed = TRY(parse(public_key_file_base64, signature_file));
    if (parsed.prehashed) {
        const std::string hashed = TRY(blake2b512_of_file(file));
        return verify_parsed(parsed, hashed);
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
