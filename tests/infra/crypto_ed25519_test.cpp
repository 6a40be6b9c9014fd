/*
 * Checks ed25519_verify with two published key pairs, once with matching inputs and then with a
 * key, signature or message that was changed, swapped or given the wrong length. Hex text is
 * turned into raw bytes when the constants are initialized, and the table combines those constants
 * into cases. Each mismatch must give Invalid as an ordinary result, including inputs whose length
 * no key or signature can have.
 */
#include "infra/crypto/ed25519.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::crypto {
namespace {

// Two digits become one byte, so "72" gives the single byte 0x72. A last digit without a partner
// is dropped, and std::stoi throws if a pair does not start with a hex digit.
std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}

// Two key pairs with their signatures, from RFC 8032 (section 7.1, tests 1 and 2).
const std::string KEY_1 =
    from_hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const std::string MESSAGE_1;
const std::string SIGNATURE_1 = from_hex(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b4"
    "6bd25bf5f0595bbe24655141438e7a100b");
const std::string KEY_2 =
    from_hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
// This is the letter "r". The "another message" case uses "s", 0x73, which differs from it in a
// single bit.
const std::string MESSAGE_2 = from_hex("72");
const std::string SIGNATURE_2 = from_hex(
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d"
    "8c387b2eaeb4302aeeb00d291612bb0c00");

// Works on its own copy, so the shared constant stays intact for the other cases. The index must
// lie inside the string.
std::string flipped(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

TEST(Ed25519Verify, AcceptsOnlyTheSignatureOfTheMessageUnderItsKey) {
    // Adding the character '\0' makes a string one byte longer, whereas adding the literal "\0"
    // would append nothing. Byte 40 of the 64-byte signature lies in its second half, the scalar,
    // so the changed bit leaves the encoded point in the first 32 bytes as it was.
    const struct {
        const char* name;
        std::string key;
        std::string signature;
        std::string message;
        SignatureCheck expected;
    } cases[] = {
        {"empty message", KEY_1, SIGNATURE_1, MESSAGE_1, SignatureCheck::Valid},
        {"one-byte message", KEY_2, SIGNATURE_2, MESSAGE_2, SignatureCheck::Valid},
        {"another message", KEY_2, SIGNATURE_2, "s", SignatureCheck::Invalid},
        {"message with a byte more", KEY_2, SIGNATURE_2, MESSAGE_2 + '\0', SignatureCheck::Invalid},
        {"one bit of the signature changed", KEY_2, flipped(SIGNATURE_2, 40), MESSAGE_2,
         SignatureCheck::Invalid},
        {"the other pair's key", KEY_1, SIGNATURE_2, MESSAGE_2, SignatureCheck::Invalid},
        {"the other pair's signature", KEY_2, SIGNATURE_1, MESSAGE_2, SignatureCheck::Invalid},
        {"key one byte short", KEY_2.substr(1), SIGNATURE_2, MESSAGE_2, SignatureCheck::Invalid},
        {"signature one byte short", KEY_2, SIGNATURE_2.substr(1), MESSAGE_2,
         SignatureCheck::Invalid},
        {"signature one byte long", KEY_2, SIGNATURE_2 + '\0', MESSAGE_2, SignatureCheck::Invalid},
        {"no key at all", "", SIGNATURE_2, MESSAGE_2, SignatureCheck::Invalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ed25519_verify(c.key, c.signature, c.message), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tolvane::crypto
