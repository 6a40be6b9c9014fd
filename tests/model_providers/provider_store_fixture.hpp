#pragma once
// An application directory of its own for each test, with helpers to plant
// and inspect the encrypted provider file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chat_records/model_provider.hpp"
#include "infra/result.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::model_providers {

class ProviderStoreTest : public ::testing::Test {
public:
    std::filesystem::path store_path() const;
    std::filesystem::path key_path() const;
    // The file's bytes as they are on disk now.
    std::string stored_bytes() const;
    // Seals `plaintext` under the installation key, as the store would.
    void plant_plaintext(std::string_view plaintext) const;
    // Stores `providers`, failing the test when that fails.
    void plant(const std::vector<chat::ModelProvider>& providers) const;
    std::vector<chat::ModelProvider> stored() const;

    testing::TempDir m_app;
};

// The list as stored JSON, or "error: " and the error, so that lists compare in one line.
std::string listed(const TextResult<std::vector<chat::ModelProvider>>& providers);

// A self-hosted provider of the Ollama kind, enabled and with every optional field unset.
chat::ModelProvider ollama(std::string id);

}  // namespace tolvane::model_providers
