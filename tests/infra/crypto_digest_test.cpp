/*
 * Checks SHA-256 and BLAKE2b-512 against known digests, first with one call over the whole message
 * and then with hashers fed piece by piece. Digests are compared as lowercase hex, so a mismatch
 * is readable in the failure output. The two-block message and its digests link both parts: the
 * pieces must give the same result as the whole, however the message was cut.
 */
#include "infra/crypto/digest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::crypto {
namespace {

// The length is a template parameter because the two digests differ in size: 32 bytes give 64 hex
// digits, and 64 bytes give 128.
template <std::size_t N>
std::string hex(const std::array<unsigned char, N>& digest) {
    return lower_hex(digest_bytes(digest));
}

// These 56 bytes are just too long for one SHA-256 block: with the padding byte and the 8-byte
// length they need 65 bytes, and a block holds 64. In BLAKE2b, whose blocks are 128 bytes, they
// fit into one.
const std::string TWO_BLOCKS = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

TEST(Sha256, KnownVectors) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {TWO_BLOCKS, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // An embedded NUL is part of the message, not its end.
        {std::string("a\0b", 3),
         "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
    };
    for (const auto& c : cases) {
        // The message is cut to 16 characters so that a failure does not print the million-byte
        // case in full.
        EXPECT_EQ(hex(sha256(c.message)), c.digest) << c.message.substr(0, 16);
    }
}

constexpr const char* BLAKE2B_OF_TWO_BLOCKS =
    "7285ff3e8bd768d69be62b3bf18765a325917fa9744ac2f582a20850bc2b1141ed1b3e4528595acc90772bdf2d37dc"
    "8a47130b44f33a02e8730e5ad8e166e888";

TEST(Blake2b512, KnownVectors) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"",
         "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee585313896444"
         "934eb04b903a685b1448b755d56f701afe9be2ce"},
        {"abc",
         "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de"
         "4533cc9518d38aa8dbf1925ab92386edd4009923"},
        {TWO_BLOCKS, BLAKE2B_OF_TWO_BLOCKS},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(blake2b512(c.message)), c.digest) << c.message;
}

// However the message is cut, the pieces hash to the digest of the whole.
TEST(Hasher, PiecesGiveTheDigestOfTheWhole) {
    // The lengths of a case must not add up to more than the 56 bytes, since remove_prefix may not
    // pass the end. For example {0, 10, 0, 0, 30} takes 40 bytes and leaves 16 for the last
    // update, and 55 cuts of one byte leave one.
    const struct {
        const char* name;
        std::vector<std::size_t> cuts;  // piece lengths; the last piece takes the rest
    } cases[] = {
        {"one piece", {}},
        {"two pieces", {20}},
        {"empty pieces between", {0, 10, 0, 0, 30}},
        {"one byte at a time", std::vector<std::size_t>(TWO_BLOCKS.size() - 1, 1)},
    };
    for (const auto& c : cases) {
        Blake2b512Hasher hasher;
        Sha256Hasher sha;
        std::string_view rest = TWO_BLOCKS;
        for (const std::size_t cut : c.cuts) {
            hasher.update(rest.substr(0, cut));
            sha.update(rest.substr(0, cut));
            rest.remove_prefix(cut);
        }
        // With no cuts this single update carries the whole message.
        hasher.update(rest);
        sha.update(rest);
        EXPECT_EQ(hex(hasher.finish()), BLAKE2B_OF_TWO_BLOCKS) << c.name;
        EXPECT_EQ(hex(sha.finish()),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1")
            << c.name;
    }
}

}  // namespace
}  // namespace tolvane::crypto
