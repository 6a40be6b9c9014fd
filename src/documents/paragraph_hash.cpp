#include "documents/paragraph_hash.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <array>

#include "documents/tiptap_text.hpp"

namespace tolvane::project::tiptap {

std::string paragraph_text_hash(std::string_view text) {
    const std::string_view trimmed = trim_text(text);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(trimmed.data(), trimmed.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return fmt::format("{:02x}{:02x}{:02x}{:02x}", digest[0], digest[1], digest[2], digest[3]);
}

}  // namespace tolvane::project::tiptap
