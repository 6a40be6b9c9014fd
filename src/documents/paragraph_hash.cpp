#include "documents/paragraph_hash.hpp"

#include <fmt/format.h>

#include "documents/tiptap_text.hpp"
#include "infra/crypto/digest.hpp"

namespace tolvane::project::tiptap {

std::string paragraph_text_hash(std::string_view text) {
    const crypto::Sha256Digest digest = crypto::sha256(trim_text(text));
    return fmt::format("{:02x}{:02x}{:02x}{:02x}", digest[0], digest[1], digest[2], digest[3]);
}

}  // namespace tolvane::project::tiptap
