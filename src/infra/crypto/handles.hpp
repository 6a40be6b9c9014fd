#pragma once
// Ownership of OpenSSL's handles: each one the wrapper keeps is one of these
// aliases, so no early return leaks a key or a digest context. The structs are
// declared here so that headers holding a handle need no OpenSSL header.

#include <memory>

struct evp_cipher_ctx_st;
struct evp_md_ctx_st;
struct evp_pkey_st;

namespace tolvane::crypto {

struct CipherContextDeleter {
    void operator()(evp_cipher_ctx_st* context) const;
};
struct DigestContextDeleter {
    void operator()(evp_md_ctx_st* context) const;
};
struct KeyDeleter {
    void operator()(evp_pkey_st* key) const;
};

using CipherContextPtr = std::unique_ptr<evp_cipher_ctx_st, CipherContextDeleter>;
using DigestContextPtr = std::unique_ptr<evp_md_ctx_st, DigestContextDeleter>;
using KeyPtr = std::unique_ptr<evp_pkey_st, KeyDeleter>;

}  // namespace tolvane::crypto
