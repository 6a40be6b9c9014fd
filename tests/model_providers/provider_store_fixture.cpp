#include "provider_store_fixture.hpp"

#include "auth/encryption_key.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "infra/json/codec.hpp"
#include "model_providers/provider_store.hpp"

namespace tolvane::model_providers {

std::filesystem::path ProviderStoreTest::store_path() const {
    return m_app / PROVIDERS_FILE_NAME;
}

std::filesystem::path ProviderStoreTest::key_path() const {
    return m_app / auth::KEY_FILE_NAME;
}

std::string ProviderStoreTest::stored_bytes() const {
    return testing::read_file(store_path());
}

void ProviderStoreTest::plant_plaintext(std::string_view plaintext) const {
    const auto key = auth::get_or_create_encryption_key(m_app.path());
    ASSERT_TRUE(key.has_value()) << key.error();
    const std::string nonce(crypto::AES_GCM_NONCE_SIZE, '\x07');
    const auto sealed = crypto::aes256_gcm_seal(key->reveal(), nonce, plaintext);
    ASSERT_TRUE(sealed.has_value());
    testing::write_file(store_path(), nonce + *sealed);
}

void ProviderStoreTest::plant(const std::vector<chat::ModelProvider>& providers) const {
    const auto stored = store_model_providers(providers, m_app.path());
    ASSERT_TRUE(stored.has_value()) << stored.error();
}

std::vector<chat::ModelProvider> ProviderStoreTest::stored() const {
    auto providers = load_model_providers_strict(m_app.path());
    EXPECT_TRUE(providers.has_value()) << providers.error();
    return providers.value_or(std::vector<chat::ModelProvider>{});
}

std::string listed(const TextResult<std::vector<chat::ModelProvider>>& providers) {
    return providers ? json::to_text(*providers) : "error: " + providers.error();
}

chat::ModelProvider ollama(std::string id) {
    return {.id = std::move(id),
            .kind = chat::ProviderKind::Ollama,
            .label = "GPU box",
            .base_url = "http://gpu-box:11434/v1",
            .model = "writer:8b"};
}

}  // namespace tolvane::model_providers
