// The encrypted token file and the installation key: the round trip, every
// way a file on disk can be unusable, the key's life, the file modes and the
// first creation of the key by several threads at once.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "auth/encryption_key.hpp"
#include "auth/token_store.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "infra/json/codec.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::auth {
namespace {

namespace fs = std::filesystem;

const AuthTokens TOKENS{"u1", SecretText("at"), 1766102400, SecretText("rt"), 1768694400};

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the file when missing but not its directory. The stream is a temporary that closes at
// the end of the statement, so the next read sees all the bytes.
void write_raw(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type but keeps the set-id and sticky bits, so a test for 0600 fails
    // when one of those is set.
    return info.st_mode & 07777;
}

class TokenStore : public ::testing::Test {
protected:
    // A directory that does not exist yet, as on a first run.
    fs::path dir() const { return m_root.path() / "share" / "app"; }
    fs::path token_file() const { return dir() / TOKEN_FILE_NAME; }
    fs::path key_file() const { return dir() / KEY_FILE_NAME; }

    std::string read_error() const {
        auto read = read_stored_tokens(dir());
        return read ? "no error" : read.error();
    }

    tolvane::testing::TempDir m_root;
};

// The two assertions tell a failed read from one that found no file. A failed ASSERT leaves only
// this helper; the calling test goes on.
void expect_tokens(const TextResult<std::optional<AuthTokens>>& read, const AuthTokens& want) {
    ASSERT_TRUE(read) << read.error();
    ASSERT_TRUE(read->has_value());
    const AuthTokens& got = **read;
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.access_token.reveal(), want.access_token.reveal());
    EXPECT_EQ(got.access_token_expiry, want.access_token_expiry);
    EXPECT_EQ(got.refresh_token.reveal(), want.refresh_token.reveal());
    EXPECT_EQ(got.refresh_token_expiry, want.refresh_token_expiry);
}

TEST_F(TokenStore, WritesTheFileOwnerOnlyAndReadsItBack) {
    // Whatever the creation mask, the secrets are the owner's alone.
    const mode_t previous = ::umask(0);
    ASSERT_TRUE(write_stored_tokens(TOKENS, dir()));
    ::umask(previous);

    expect_tokens(read_stored_tokens(dir()), TOKENS);
    EXPECT_EQ(mode_of(token_file()), 0600);
    EXPECT_EQ(mode_of(key_file()), 0600);
    EXPECT_EQ(mode_of(dir()), 0700);
    EXPECT_EQ(fs::file_size(key_file()), 32u);
    // nonce + the compact JSON + tag, and no temporary left beside it.
    EXPECT_EQ(fs::file_size(token_file()), 12 + json::to_text(TOKENS).size() + 16);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 2);
}

TEST_F(TokenStore, TwoWritesOfTheSamePairDifferAndBothRead) {
    ASSERT_TRUE(write_stored_tokens(TOKENS, dir()));
    const std::string first = read_all(token_file());
    ASSERT_TRUE(write_stored_tokens(TOKENS, dir()));
    // Key and plaintext are the same both times, so the difference comes from a new nonce for each
    // write. Putting the first bytes back shows that the reader takes the nonce from the file.
    EXPECT_NE(read_all(token_file()), first);
    expect_tokens(read_stored_tokens(dir()), TOKENS);
    write_raw(token_file(), first);
    expect_tokens(read_stored_tokens(dir()), TOKENS);
}

TEST_F(TokenStore, NoFileReadsAsNoneAndCreatesNoKey) {
    auto read = read_stored_tokens(dir());
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->has_value());
    // The read looks for the token file before it asks for a key.
    EXPECT_FALSE(fs::exists(key_file()));
    EXPECT_TRUE(remove_stored_tokens(dir()));
}

TEST_F(TokenStore, RemovingLeavesTheKey) {
    ASSERT_TRUE(write_stored_tokens(TOKENS, dir()));
    const std::string key = read_all(key_file());
    ASSERT_TRUE(remove_stored_tokens(dir()));
    EXPECT_FALSE(fs::exists(token_file()));
    // A file that cannot be opened reads as an empty string, so a deleted key would fail here as
    // well.
    EXPECT_EQ(read_all(key_file()), key);
}

// One text covers changed data and a wrong key, because the tag check of AES-GCM cannot tell them
// apart.
constexpr std::string_view DECRYPTION_FAILED =
    "Decryption failed (file may be corrupted): authentication failed";

struct DamageCase {
    std::string name;
    // Applied to the bytes of a good file; the result is written back.
    std::string (*damage)(std::string bytes);
    std::string_view expected;
};

// Flips the lowest bit of the byte at `at`.
std::string flip(std::string bytes, std::size_t at) {
    // Puts one copy of the new character in place of the old one. XOR with 1 always changes the
    // byte: 0x61 becomes 0x60.
    bytes.replace(at, 1, 1, static_cast<char>(bytes.at(at) ^ 0x01));
    return bytes;
}

std::string flip_last(std::string bytes) {
    // Taken before the call: the order in which arguments are evaluated is unspecified, so a
    // size() beside the move could see the string already emptied.
    const std::size_t last = bytes.size() - 1;
    return flip(std::move(bytes), last);
}

// Bytes 0 to 11 are the nonce and the last 16 the tag. Eleven bytes cannot hold a nonce and fail
// the format check; twelve pass it and fail in decryption, as do 27, one short of 12 + 16. Offset
// 20 falls in the ciphertext, which starts at 12.
const DamageCase DAMAGE[] = {
    {"empty", [](std::string) { return std::string(); }, "Invalid token file format"},
    {"eleven_bytes", [](std::string b) { return b.substr(0, 11); }, "Invalid token file format"},
    {"nonce_only", [](std::string b) { return b.substr(0, 12); }, DECRYPTION_FAILED},
    {"short_of_a_tag", [](std::string b) { return b.substr(0, 27); }, DECRYPTION_FAILED},
    {"nonce_changed", [](std::string b) { return flip(std::move(b), 0); }, DECRYPTION_FAILED},
    {"ciphertext_changed", [](std::string b) { return flip(std::move(b), 20); }, DECRYPTION_FAILED},
    {"tag_changed", flip_last, DECRYPTION_FAILED},
    {"truncated_tag", [](std::string b) { return b.substr(0, b.size() - 1); }, DECRYPTION_FAILED},
};

class DamagedTokenFile : public TokenStore, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedTokenFile, FailsWithItsTextAndStaysAsItIs) {
    ASSERT_TRUE(write_stored_tokens(TOKENS, dir()));
    const std::string damaged = GetParam().damage(read_all(token_file()));
    write_raw(token_file(), damaged);
    EXPECT_EQ(read_error(), GetParam().expected);
    EXPECT_EQ(read_all(token_file()), damaged);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedTokenFile, ::testing::ValuesIn(DAMAGE),
                         [](const auto& param_info) { return param_info.param.name; });

TEST_F(TokenStore, AShortFileIsRefusedBeforeTheKeyIsMade) {
    // The directory does not exist yet and write_raw does not make it. "short" is 5 bytes, under
    // the 12 of a nonce.
    fs::create_directories(dir());
    write_raw(token_file(), "short");
    EXPECT_EQ(read_error(), "Invalid token file format");
    EXPECT_FALSE(fs::exists(key_file()));
}

TEST_F(TokenStore, ALostKeyIsReplacedAndTheOldFileNoLongerOpens) {
    ASSERT_TRUE(write_stored_tokens(TOKENS, dir()));
    fs::remove(key_file());
    // This read has a side effect: with a long enough token file and no key on disk, it creates a
    // new key, which cannot open the old file. The next write seals under that new key.
    EXPECT_EQ(read_error(), DECRYPTION_FAILED);
    EXPECT_EQ(fs::file_size(key_file()), 32u);
    ASSERT_TRUE(write_stored_tokens(TOKENS, dir()));
    expect_tokens(read_stored_tokens(dir()), TOKENS);
}

TEST_F(TokenStore, AnotherKeyCannotOpenTheFile) {
    ASSERT_TRUE(write_stored_tokens(TOKENS, dir()));
    write_raw(key_file(), std::string(32, 'k'));
    EXPECT_EQ(read_error(), DECRYPTION_FAILED);
}

class WrongSizeKey : public TokenStore, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(WrongSizeKey, RefusesEveryUseAndIsNeverReplaced) {
    fs::create_directories(dir());
    const std::string key(GetParam(), 'k');
    write_raw(key_file(), key);
    // Forty bytes get past the 12-byte format check, so the read goes on to the key and reports
    // the key's size.
    write_raw(token_file(), std::string(40, 'x'));

    auto written = write_stored_tokens(TOKENS, dir());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Invalid key size");
    EXPECT_EQ(read_error(), "Invalid key size");
    EXPECT_EQ(read_all(key_file()), key);
}

// Sizes on both sides of the accepted 32, and an empty key file, which is not treated as a missing
// one.
INSTANTIATE_TEST_SUITE_P(Sizes, WrongSizeKey, ::testing::Values(0u, 31u, 33u, 4096u));

TEST_F(TokenStore, APlaintextWithoutAFieldDoesNotParse) {
    // This call also makes the directory that write_raw needs further down.
    const SecretText key = *get_or_create_encryption_key(dir());
    const std::string nonce(12, 'n');
    auto sealed = crypto::aes256_gcm_seal(
        key.reveal(), nonce,
        R"({"id":"u1","access_token":"at","access_token_expiry":1,"refresh_token":"rt","extra":0})");
    ASSERT_TRUE(sealed);
    write_raw(token_file(), nonce + *sealed);
    // The unknown field `extra` raises no error of its own. Column 86 is the closing brace, where
    // it becomes certain that the field is missing.
    EXPECT_EQ(read_error(),
              "Failed to parse tokens: missing field `refresh_token_expiry` at line 1 column 86");
}

TEST_F(TokenStore, ThreadsCreatingTheKeyAtOnceAllGetTheOneWritten) {
    constexpr int THREADS = 8;
    // Sized before the threads start, so each writes its own element and nothing is reallocated
    // under them.
    std::vector<std::string> keys(THREADS);
    std::vector<std::jthread> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([&, i] {
            auto key = get_or_create_encryption_key(dir());
            keys[i] = key ? key->reveal() : "error: " + key.error();
        });
    }
    // Destroying a jthread joins it, so all the keys are written before the comparison reads them.
    threads.clear();
    const std::string on_disk = read_all(key_file());
    ASSERT_EQ(on_disk.size(), 32u);
    for (const std::string& key : keys) EXPECT_EQ(key, on_disk);
}

}  // namespace
}  // namespace tolvane::auth
