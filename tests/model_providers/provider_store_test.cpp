// The encrypted provider file: its round trip, its failures as each loader
// reports them, and the write that never leaves a half file or a readable one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "auth/encryption_key.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "infra/json/codec.hpp"
#include "model_providers/provider_store.hpp"
#include "provider_store_fixture.hpp"
#include "support/captured_log.hpp"

namespace tolvane::model_providers {
namespace {

namespace fs = std::filesystem;
using chat::ModelProvider;
using chat::ProviderKind;
using ::testing::HasSubstr;

std::string strict(std::string_view reason) {
    return "Your saved model providers could not be read (" + std::string(reason) +
           "). To protect the stored API keys, nothing was changed. If this persists, remove "
           "model_providers.enc from the app data folder and re-add your endpoints.";
}

TEST_F(ProviderStoreTest, RoundTripsEveryFieldNullsIncludedInStoredOrder) {
    ModelProvider full = ollama("b");
    full.api_key = "  sk-with-blanks ";
    full.enabled = false;
    full.coordination_enabled = false;
    full.management_base_url = "http://gpu-box:11434";
    full.shares_gpu_with_comfy = true;
    full.allow_api_key_over_plain_http = true;
    const ModelProvider bare = ollama("a");
    plant({full, bare});

    const std::vector<ModelProvider> back = stored();
    ASSERT_EQ(back.size(), 2U);
    EXPECT_EQ(json::to_text(back), json::to_text(std::vector{full, bare}));
    EXPECT_EQ(back[1].coordination_enabled, std::nullopt) << "null stays null, not false";
    EXPECT_EQ(back[0].coordination_enabled, false);
}

TEST_F(ProviderStoreTest, SealsTheCompactJsonBehindAFreshNonceEachWrite) {
    plant({ollama("a")});
    const std::string first = stored_bytes();
    plant({ollama("a")});
    const std::string second = stored_bytes();
    EXPECT_NE(first.substr(0, crypto::AES_GCM_NONCE_SIZE),
              second.substr(0, crypto::AES_GCM_NONCE_SIZE));

    const auto key = auth::get_or_create_encryption_key(m_app.path());
    const auto plaintext =
        crypto::aes256_gcm_open(key->reveal(), second.substr(0, 12), second.substr(12));
    ASSERT_TRUE(plaintext.has_value());
    EXPECT_EQ(
        *plaintext,
        R"([{"id":"a","kind":"ollama","label":"GPU box","base_url":"http://gpu-box:11434/v1",)"
        R"("model":"writer:8b","api_key":null,"enabled":true,"coordination_enabled":null,)"
        R"("management_base_url":null,"shares_gpu_with_comfy":null,)"
        R"("allow_api_key_over_plain_http":false}])");
    EXPECT_EQ(second.size(), 12 + plaintext->size() + crypto::AES_GCM_TAG_SIZE);
}

TEST_F(ProviderStoreTest, WritesOwnerOnlyThroughATemporaryThatDoesNotStay) {
    plant({ollama("a")});
    ::chmod(store_path().c_str(), 0644);
    plant({});
    struct stat info {};
    ASSERT_EQ(::stat(store_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_app.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(names, ::testing::UnorderedElementsAre(".key", "model_providers.enc"));
    EXPECT_TRUE(stored().empty()) << "the last delete leaves an empty list";
}

TEST_F(ProviderStoreTest, NoFileIsAnEmptyRegistryAndCreatesNoKey) {
    EXPECT_EQ(listed(load_model_providers(m_app.path())), "[]");
    EXPECT_EQ(listed(load_model_providers_strict(m_app.path())), "[]");
    EXPECT_FALSE(fs::exists(key_path()));
    EXPECT_FALSE(fs::exists(store_path()));
}

TEST_F(ProviderStoreTest, ReadsOlderRecordsWithTheirDefaults) {
    plant_plaintext(
        R"([{"id":"p","kind":"openai_compatible","label":"L","base_url":"http://h/v1","model":"m",)"
        R"("future_field":[1,2]}])");
    const std::vector<ModelProvider> back = stored();
    ASSERT_EQ(back.size(), 1U);
    EXPECT_TRUE(back[0].enabled) << "a record without `enabled` is enabled";
    EXPECT_EQ(back[0].kind, ProviderKind::OpenaiCompatible);
    EXPECT_EQ(back[0].api_key, std::nullopt);
    EXPECT_FALSE(back[0].allow_api_key_over_plain_http);
}

struct UnreadableCase {
    std::string_view name;
    // Turns the good file of one provider into a bad one.
    void (*spoil)(ProviderStoreTest&, const fs::path& file);
    std::string reason;  // decrypt_providers's error
};

class UnreadableStore : public ProviderStoreTest,
                        public ::testing::WithParamInterface<UnreadableCase> {
protected:
    void SetUp() override {
        plant({ollama("a")});
        GetParam().spoil(*this, store_path());
    }
};

TEST_P(UnreadableStore, ReadsAsEmptyWithAWarningButRefusesToBeReplaced) {
    const std::string before = stored_bytes();
    {
        testing::CapturedLog log("off,providers=warn");
        EXPECT_EQ(listed(load_model_providers(m_app.path())), "[]");
        EXPECT_THAT(log.text(),
                    HasSubstr("[WARN] [providers] could not read model_providers.enc; treating as "
                              "empty for display error=" +
                              GetParam().reason));
    }
    EXPECT_EQ(load_model_providers_strict(m_app.path()).error(), strict(GetParam().reason));
    EXPECT_EQ(stored_bytes(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableStore,
    ::testing::Values(
        UnreadableCase{"twelve_bytes",
                       [](ProviderStoreTest&, const fs::path& file) {
                           testing::write_file(file, std::string(12, 'n'));
                       },
                       "file is truncated"},
        UnreadableCase{"shorter_than_the_tag",
                       [](ProviderStoreTest&, const fs::path& file) {
                           testing::write_file(file, std::string(20, 'n'));
                       },
                       "decryption failed (wrong or regenerated encryption key?)"},
        UnreadableCase{"one_byte_altered_after_the_nonce",
                       [](ProviderStoreTest&, const fs::path& file) {
                           std::string bytes = testing::read_file(file);
                           bytes[20] = static_cast<char>(bytes[20] ^ 0x01);
                           testing::write_file(file, bytes);
                       },
                       "decryption failed (wrong or regenerated encryption key?)"},
        UnreadableCase{
            "regenerated_key",
            [](ProviderStoreTest& test, const fs::path&) { fs::remove(test.m_app / ".key"); },
            "decryption failed (wrong or regenerated encryption key?)"},
        UnreadableCase{
            "kind_outside_the_enumeration",
            [](ProviderStoreTest& test, const fs::path&) {
                test.plant_plaintext(
                    R"([{"id":"a","kind":"ollama","label":"L","base_url":"u","model":"m"},)"
                    R"({"id":"b","kind":"gemini","label":"L","base_url":"u","model":"m"}])");
            },
            "parse failed: unknown variant `gemini`, expected one of `vllm`, `ollama`, "
            "`openai`, `anthropic`, `openai_compatible` at line 1 column 92"},
        UnreadableCase{"missing_model",
                       [](ProviderStoreTest& test, const fs::path&) {
                           test.plant_plaintext(
                               R"([{"id":"a","kind":"vllm","label":"L","base_url":"u"}])");
                       },
                       "parse failed: missing field `model` at line 1 column 52"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ProviderStoreTest, AFileThatCannotBeReadIsAnErrorForBothLoaders) {
    fs::create_directories(store_path());
    const auto lenient = load_model_providers(m_app.path());
    ASSERT_FALSE(lenient.has_value());
    EXPECT_THAT(lenient.error(), ::testing::StartsWith("failed to read providers: "));
    EXPECT_EQ(load_model_providers_strict(m_app.path()).error(), lenient.error());
}

// A store whose metadata cannot be read is no evidence that there is no
// store: saving there must not start a new one over whatever it holds.
TEST_F(ProviderStoreTest, AStoreThatCannotBeLookedAtIsNotTakenForAnEmptyOneBySaves) {
    testing::write_file(m_app / "not-a-folder", "x");
    const fs::path app = m_app / "not-a-folder" / "app";
    EXPECT_EQ(listed(load_model_providers(app)), "[]");
    EXPECT_EQ(load_model_providers_strict(app).error(),
              strict("failed to read providers: Not a directory (os error 20)"));
}

TEST(DecryptProviders, RefusesAKeyOfTheWrongSize) {
    EXPECT_EQ(decrypt_providers(std::string(40, 'x'), "short").error(),
              "cipher init failed: " +
                  std::string(crypto::cipher_error_text(crypto::CipherError::Setup)));
}

TEST_F(ProviderStoreTest, AWriteThatFailsSaysWhyAndLeavesWhatIsThere) {
    // A folder in the file's place cannot be renamed over.
    testing::write_file(store_path() / "kept", "x");
    const auto written = store_model_providers({ollama("a")}, m_app.path());
    ASSERT_FALSE(written.has_value());
    EXPECT_THAT(written.error(), ::testing::StartsWith("failed to write providers: "));
    EXPECT_EQ(testing::read_file(store_path() / "kept"), "x");
}

}  // namespace
}  // namespace tolvane::model_providers
