/*
 * Gives each owned handle back through the OpenSSL call that matches its kind.
 */
#include "infra/crypto/handles.hpp"

#include <openssl/evp.h>

namespace tolvane::crypto {

void CipherContextDeleter::operator()(evp_cipher_ctx_st* context) const {
    EVP_CIPHER_CTX_free(context);
}

void DigestContextDeleter::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

// Drops one reference; the key itself goes with the last.
void KeyDeleter::operator()(evp_pkey_st* key) const {
    EVP_PKEY_free(key);
}

}  // namespace tolvane::crypto
