#include "infra/crypto/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace tolvane::crypto {

namespace {

// OpenSSL counts lengths in int; these pieces keep every call far below that,
// and being whole groups they join up without padding in between.
constexpr std::size_t ENCODE_PIECE = 3 << 20;
constexpr std::size_t DECODE_PIECE = 4 << 20;

bool in_alphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

std::size_t padding_of(std::string_view text) {
    if (text.ends_with("==")) return 2;
    return text.ends_with('=') ? 1 : 0;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, ENCODE_PIECE);
        const std::size_t start = out.size();
        // EVP_EncodeBlock writes a terminating NUL after the text.
        out.resize(start + (piece.size() + 2) / 3 * 4 + 1);
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + start),
                                            reinterpret_cast<const unsigned char*>(piece.data()),
                                            static_cast<int>(piece.size()));
        out.resize(start + static_cast<std::size_t>(written));
        bytes.remove_prefix(piece.size());
    }
    return out;
}

std::expected<std::string, Base64Error> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::unexpected(Base64Error::BadLength);
    const std::size_t padding = padding_of(text);
    // OpenSSL would skip white space at either end and read misplaced padding
    // as zero bits; checking first keeps its decoder to well-formed text.
    if (!std::ranges::all_of(text.substr(0, text.size() - padding), in_alphabet)) {
        return std::unexpected(Base64Error::BadCharacter);
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, DECODE_PIECE);
        const std::size_t start = out.size();
        out.resize(start + piece.size() / 4 * 3);
        const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + start),
                                            reinterpret_cast<const unsigned char*>(piece.data()),
                                            static_cast<int>(piece.size()));
        if (written < 0) return std::unexpected(Base64Error::BadCharacter);
        out.resize(start + static_cast<std::size_t>(written));
        text.remove_prefix(piece.size());
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    out.resize(out.size() - padding);
    return out;
}

}  // namespace tolvane::crypto
