#include "cloud/password_hash.hpp"

#include <string>

#include "infra/crypto/base64.hpp"
#include "infra/crypto/digest.hpp"
#include "infra/crypto/random_bytes.hpp"

namespace tolvane::standins::cloud {

namespace {

std::string salted_digest(std::string_view salt, std::string_view password) {
    std::string input(salt);
    input += password;
    return std::string(crypto::digest_bytes(crypto::sha256(input)));
}

}  // namespace

StoredPassword hash_password(std::string_view password) {
    auto salt = crypto::random_bytes<16>();
    std::string_view salt_bytes = crypto::digest_bytes(salt);
    return {crypto::base64_encode(salt_bytes),
            crypto::base64_encode(salted_digest(salt_bytes, password))};
}

bool password_matches(const StoredPassword& stored, std::string_view password) {
    auto salt = crypto::base64_decode(stored.salt);
    auto expected = crypto::base64_decode(stored.sha256);
    if (!salt || !expected) return false;
    std::string actual = salted_digest(*salt, password);
    if (actual.size() != expected->size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        difference |= static_cast<unsigned char>(actual[i] ^ (*expected)[i]);
    }
    return difference == 0;
}

}  // namespace tolvane::standins::cloud
