/*
 * Hashes the trimmed text, so a change in outer whitespace alone keeps the hash, and blank texts
 * share one.
 */
#include "documents/paragraph_hash.hpp"

#include "documents/tiptap_text.hpp"
#include "infra/crypto/digest.hpp"

namespace tolvane::project::tiptap {

std::string paragraph_text_hash(std::string_view text) {
    const crypto::Sha256Digest digest = crypto::sha256(trim_text(text));
    return crypto::lower_hex(crypto::digest_bytes(digest).substr(0, 4));
}

}  // namespace tolvane::project::tiptap
