/*
 * Reports the oldest error queued for this thread, then aborts.
 */
#include "infra/crypto/library_failure.hpp"

#include <openssl/err.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace tolvane::crypto::detail {

void library_failure(std::string_view what) {
    std::array<char, 256> reason{};
    ERR_error_string_n(ERR_get_error(), reason.data(), reason.size());
    // The view need not end in a null, so its length goes along as the precision.
    std::fprintf(stderr, "OpenSSL could not %.*s: %s\n", static_cast<int>(what.size()), what.data(),
                 reason.data());
    std::abort();
}

}  // namespace tolvane::crypto::detail
