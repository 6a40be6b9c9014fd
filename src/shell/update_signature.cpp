#include "shell/update_signature.hpp"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::shell {
namespace {

constexpr std::size_t KEY_ID_SIZE = 8;
constexpr std::size_t PUBLIC_KEY_SIZE = 32;
constexpr std::size_t SIGNATURE_SIZE = 64;
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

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

}  // namespace

TextResult<void> verify_minisign(std::string_view public_key_file_base64,
                                 std::string_view signature_file, std::string_view message) {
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

    const std::string_view public_key = std::string_view(*key).substr(2 + KEY_ID_SIZE);
    const std::string_view signature_bytes = std::string_view(*signature).substr(2 + KEY_ID_SIZE);
    std::optional<std::string> hashed;
    if (algorithm == "ED") {
        hashed = blake2b512(message);
        if (!hashed) return fail("the update signature could not be checked");
    }
    if (!ed25519_verifies(public_key, signature_bytes, hashed ? *hashed : message)) {
        return fail("the update signature does not match its content");
    }
    const std::string trusted =
        std::string(signature_bytes) + std::string(lines[2].substr(TRUSTED_PREFIX.size()));
    if (!ed25519_verifies(public_key, *global, trusted)) {
        return fail("the update signature's trusted comment does not verify");
    }
    return {};
}

}  // namespace tolvane::shell
