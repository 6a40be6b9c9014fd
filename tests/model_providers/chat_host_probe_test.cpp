// The endpoint test against the chat host stand-in, an OpenAI-compatible
// peer that guards its model listing with a key, as a user would register it.

#include <gtest/gtest.h>

#include "chat_host/chat_host.hpp"
#include "model_providers/endpoint_probe.hpp"

namespace tolvane::model_providers {
namespace {

using standins::chat_host::ChatHost;

class ChatHostProbe : public ::testing::Test {
protected:
    void SetUp() override {
        auto host = ChatHost::start({.api_key = "sk-host"});
        ASSERT_TRUE(host.has_value()) << host.error().display();
        m_host = std::move(*host);
    }
    std::unique_ptr<ChatHost> m_host;
};

TEST_F(ChatHostProbe, ListsTheInstalledModelsWithTheRightKey) {
    // Typed as the host's root: the probe adds "/v1" itself.
    const auto ids = list_endpoint_models(m_host->base_url() + "/", "sk-host");
    ASSERT_TRUE(ids.has_value()) << ids.error();
    EXPECT_EQ(*ids, (std::vector<std::string>{"writer:8b", "sketch:3b"}));
}

TEST_F(ChatHostProbe, AMissingOrWrongKeyIsRejected) {
    EXPECT_EQ(list_endpoint_models(m_host->openai_base_url(), std::nullopt).error(),
              "The model endpoint rejected the API key.");
    EXPECT_EQ(list_endpoint_models(m_host->openai_base_url(), "sk-other").error(),
              "The model endpoint rejected the API key.");
}

}  // namespace
}  // namespace tolvane::model_providers
