#pragma once
// Passwords as the service keeps them: a random 16-byte salt and the SHA-256
// of the salt followed by the password, both in Base64. The clear text is
// never kept. Threads: any.

#include <boost/describe/class.hpp>
#include <string>
#include <string_view>

namespace tolvane::standins::cloud {

struct StoredPassword {
    std::string salt;
    std::string sha256;
};
BOOST_DESCRIBE_STRUCT(StoredPassword, (), (salt, sha256))

// Never fails; a fresh salt each time.
StoredPassword hash_password(std::string_view password);

// Compares in time independent of where the digests differ. A stored value
// that is not Base64 matches nothing.
bool password_matches(const StoredPassword& stored, std::string_view password);

}  // namespace tolvane::standins::cloud
