// The stored web search key: the round trip, removal by a blank key, every way
// the file can be unusable, the file's mode and the atomic replacement.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "auth/encryption_key.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "research/brave_key_store.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::research {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::read_file;
using tolvane::testing::write_file;

// GoogleTest builds a new fixture for each test, so every test has its own m_dir member and shares
// no key file with another.
class BraveKeyStore : public ::testing::Test {
protected:
    fs::path key_file() const { return m_dir / BRAVE_KEY_FILE_NAME; }
    const fs::path& dir() const { return m_dir.path(); }

    // Loading has three outcomes: an error, no stored key, or a key. An error fails the test here,
    // so a nullopt from a passing call means that no key is stored. The message after the check is
    // evaluated only on failure, when there is an error to read.
    std::optional<std::string> loaded() {
        auto key = load_brave_api_key(dir());
        EXPECT_TRUE(key) << key.error();
        if (!key || !*key) return std::nullopt;
        return (*key)->reveal();
    }
    // Fails the test if loading succeeds, and returns an empty string then, so that the error is
    // never read from a result that has none.
    std::string load_error() {
        auto key = load_brave_api_key(dir());
        EXPECT_FALSE(key);
        return key ? "" : key.error();
    }

    tolvane::testing::TempDir m_dir;
};

TEST_F(BraveKeyStore, SavedKeyIsTrimmedSealedAndReadBack) {
    ASSERT_TRUE(save_brave_api_key(auth::SecretText(" \tBSA-key-1\n "), dir()));
    EXPECT_EQ(loaded(), "BSA-key-1");
    EXPECT_EQ(brave_api_key_status(dir()), true);
    const std::string bytes = read_file(key_file());
    // GCM ciphertext is as long as its plaintext, so the size shows what was sealed: the 9
    // characters of the trimmed key, not the 13 that were passed in.
    EXPECT_EQ(bytes.size(), crypto::AES_GCM_NONCE_SIZE + 9 + crypto::AES_GCM_TAG_SIZE);
    EXPECT_EQ(bytes.find("BSA-key-1"), std::string::npos);
}

// The file starts with its 12-byte nonce. Using one nonce twice under the same key breaks GCM's
// protection, so even saving the same text again must change those bytes.
TEST_F(BraveKeyStore, EverySaveDrawsANewNonce) {
    ASSERT_TRUE(save_brave_api_key(auth::SecretText("k"), dir()));
    const std::string first = read_file(key_file());
    ASSERT_TRUE(save_brave_api_key(auth::SecretText("k"), dir()));
    EXPECT_NE(read_file(key_file()).substr(0, 12), first.substr(0, 12));
}

// Saving a blank key is how a key is deleted. The last line repeats it with no file left, and that
// must succeed too.
TEST_F(BraveKeyStore, BlankKeyRemovesTheFileAndNeedsNone) {
    ASSERT_TRUE(save_brave_api_key(auth::SecretText("k"), dir()));
    ASSERT_TRUE(save_brave_api_key(auth::SecretText("   "), dir()));
    EXPECT_FALSE(fs::exists(key_file()));
    EXPECT_EQ(loaded(), std::nullopt);
    EXPECT_EQ(brave_api_key_status(dir()), false);
    EXPECT_TRUE(save_brave_api_key(auth::SecretText(""), dir()));
}

// Neither a nor b exists beforehand. The key is loaded directly because the loaded helper reads
// only from the fixture's own folder.
TEST_F(BraveKeyStore, SaveCreatesAMissingApplicationFolder) {
    const fs::path nested = dir() / "a" / "b";
    ASSERT_TRUE(save_brave_api_key(auth::SecretText("k"), nested));
    auto key = load_brave_api_key(nested);
    ASSERT_TRUE(key && *key);
    EXPECT_EQ((*key)->reveal(), "k");
}

// Marks the border between two errors. Twelve bytes are a nonce with nothing after it, which is
// refused as corrupted; the thirteenth byte gets the file as far as decryption, where it cannot
// authenticate.
TEST_F(BraveKeyStore, ShortFilesAreCorruptOrFailToDecrypt) {
    write_file(key_file(), std::string(12, 'n'));
    EXPECT_EQ(load_error(), "corrupted API key file");
    write_file(key_file(), std::string(13, 'n'));
    EXPECT_EQ(load_error(), "decryption failed: " + std::string(crypto::cipher_error_text(
                                                        crypto::CipherError::Authentication)));
}

TEST_F(BraveKeyStore, AnotherInstallationKeyIsAnErrorNotAbsence) {
    ASSERT_TRUE(save_brave_api_key(auth::SecretText("k"), dir()));
    // Removing the installation key and asking for it again makes a new one, so the stored file is
    // now sealed under a key that no longer exists.
    fs::remove(dir() / auth::KEY_FILE_NAME);
    ASSERT_TRUE(auth::get_or_create_encryption_key(dir()));
    EXPECT_TRUE(load_error().starts_with("decryption failed: "));
    auto status = brave_api_key_status(dir());
    // The status must carry the error as well. Answering false would tell the caller that no key
    // was ever saved.
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.error().starts_with("decryption failed: "));
    EXPECT_TRUE(fs::exists(key_file())) << "an unreadable key file is left for the user";
}

// An encryption key file of the wrong length stops both loading and saving, and its message
// arrives without the "decryption failed" or "failed to write" prefix.
TEST_F(BraveKeyStore, InstallationKeyErrorsPassUnchanged) {
    ASSERT_TRUE(save_brave_api_key(auth::SecretText("k"), dir()));
    write_file(dir() / auth::KEY_FILE_NAME, "short");
    EXPECT_EQ(load_error(), "Invalid key size");
    auto saved = save_brave_api_key(auth::SecretText("other"), dir());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Invalid key size");
}

// Seals the bytes by hand with the real installation key and writes the store's own layout, nonce
// first and sealed text after it. Decryption therefore succeeds, and only the UTF-8 check is left
// to refuse; the byte 0xff never occurs in UTF-8.
TEST_F(BraveKeyStore, NonUtf8KeyIsRefused) {
    auto key = auth::get_or_create_encryption_key(dir());
    ASSERT_TRUE(key);
    const std::string nonce(12, '\x01');
    auto sealed = crypto::aes256_gcm_seal(key->reveal(), nonce, "\xff\xfe");
    ASSERT_TRUE(sealed);
    write_file(key_file(), nonce + *sealed);
    EXPECT_TRUE(load_error().starts_with("invalid UTF-8 in API key: "));
}

// A directory at the key's path makes both reading and replacing fail. Unlike taking away
// permission bits, this also works when the tests run as root.
TEST_F(BraveKeyStore, AKeyPathThatCannotBeReadIsReportedAndNotReplaced) {
    fs::create_directories(key_file());
    EXPECT_TRUE(load_error().starts_with("failed to read API key: "));
    auto saved = save_brave_api_key(auth::SecretText("k"), dir());
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with("failed to write API key: ")) << saved.error();
    EXPECT_TRUE(fs::is_directory(key_file()));
}

// The old file starts out readable by everyone. Writing into it in place would keep its 0644 mode,
// so the save has to leave 0600 whatever was there before.
TEST_F(BraveKeyStore, FileIsOwnerOnlyEvenWhenItReplacesAnOpenOne) {
    write_file(key_file(), "old");
    fs::permissions(key_file(), fs::perms(0644));
    ASSERT_TRUE(save_brave_api_key(auth::SecretText("k"), dir()));
    struct stat info {};
    ASSERT_EQ(::stat(key_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only the key file and the installation key may remain, so a temporary file left over from
    // the replacement fails the test.
    for (const auto& entry : fs::directory_iterator(dir())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == BRAVE_KEY_FILE_NAME || name == auth::KEY_FILE_NAME) << name;
    }
}

}  // namespace
}  // namespace tolvane::research
