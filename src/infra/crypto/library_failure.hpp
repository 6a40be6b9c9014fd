#pragma once
// The end of the program when OpenSSL fails where it cannot fail: a digest of
// memory or a draw of random bytes fails only when the library is broken or
// memory is exhausted, and no caller could go on with a wrong digest or a
// predictable id. Crypto-internal.

#include <string_view>

namespace tolvane::crypto::detail {

// Writes "OpenSSL could not <what>: <OpenSSL's error>" to standard error and aborts.
[[noreturn]] void library_failure(std::string_view what);

}  // namespace tolvane::crypto::detail
