// The lookups other parts make in the registry, and the interface's view.

#include <gtest/gtest.h>

#include "infra/json/codec.hpp"
#include "model_providers/provider_lookup.hpp"
#include "provider_store_fixture.hpp"

namespace tolvane::model_providers {
namespace {

using chat::ModelProvider;
using chat::ProviderKind;

std::optional<std::string> id_of(const TextResult<std::optional<ModelProvider>>& found) {
    EXPECT_TRUE(found.has_value()) << found.error();
    if (!found || !*found) return std::nullopt;
    return (*found)->id;
}

ModelProvider with(ModelProvider provider, void (*change)(ModelProvider&)) {
    change(provider);
    return provider;
}

TEST_F(ProviderStoreTest, LooksProvidersUpByIdWithTheDisabledOnesHiddenFromChat) {
    plant({with(ollama("off"), [](ModelProvider& p) { p.enabled = false; }), ollama("on"),
           with(ollama("on"), [](ModelProvider& p) { p.label = "second of that id"; })});
    EXPECT_EQ(id_of(find_provider("off", m_app.path())), "off");
    EXPECT_EQ(id_of(find_enabled_provider("off", m_app.path())), std::nullopt);
    const auto on = find_enabled_provider("on", m_app.path());
    ASSERT_TRUE(on && *on);
    EXPECT_EQ((*on)->label, "GPU box") << "the first match in stored order wins";
    EXPECT_EQ(id_of(find_provider("ON", m_app.path())), std::nullopt);
}

TEST_F(ProviderStoreTest, TheCoordinatedProviderIsTheFirstEligibleOne) {
    plant({with(ollama("never-set"), [](ModelProvider& p) { p.coordination_enabled.reset(); }),
           with(ollama("off"), [](ModelProvider& p) { p.coordination_enabled = false; }),
           with(ollama("hosted"),
                [](ModelProvider& p) {
                    p.kind = ProviderKind::Openai;
                    p.coordination_enabled = true;
                }),
           with(ollama("box"), [](ModelProvider& p) { p.coordination_enabled = true; }),
           with(ollama("later"), [](ModelProvider& p) { p.coordination_enabled = true; })});
    EXPECT_EQ(id_of(find_coordinated_provider(m_app.path())), "box");
}

TEST_F(ProviderStoreTest, LookupsInAnEmptyOrUnreadableStoreFindNothing) {
    EXPECT_EQ(id_of(find_provider("a", m_app.path())), std::nullopt);
    EXPECT_EQ(id_of(find_coordinated_provider(m_app.path())), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(key_path()));
    testing::write_file(store_path(), std::string(12, 'x'));
    EXPECT_EQ(id_of(find_enabled_provider("a", m_app.path())), std::nullopt);
}

TEST_F(ProviderStoreTest, TheProviderSourceReadsTheStoreAfreshEachTime) {
    const gpu_coordination::ProviderSource source = provider_source(m_app.path());
    EXPECT_EQ(source().value().size(), 0U);
    plant({ollama("a")});
    EXPECT_EQ(source().value().size(), 1U);
}

TEST(RemoveProvider, RemovesEveryEntryOfTheIdAndKeepsTheOrder) {
    std::vector<ModelProvider> providers = {ollama("a"), ollama("b"), ollama("a"), ollama("c")};
    EXPECT_EQ(remove_provider(providers, "a"), 2U);
    ASSERT_EQ(providers.size(), 2U);
    EXPECT_EQ(providers[0].id, "b");
    EXPECT_EQ(providers[1].id, "c");
    EXPECT_EQ(remove_provider(providers, "z"), 0U);
}

TEST(ToPublic, ShowsWhetherThereIsAKeyButNeverTheKeyOrAPassword) {
    ModelProvider provider = ollama("a");
    provider.base_url = "http://me:secret@gpu-box:11434/v1";
    provider.management_base_url = "http://me:secret@gpu-box:9000";
    provider.api_key = "sk-1";
    provider.coordination_enabled = false;
    const std::string shown = json::to_text(to_public(provider));
    EXPECT_EQ(shown,
              R"({"id":"a","kind":"ollama","label":"GPU box","baseUrl":"http://gpu-box:11434/v1",)"
              R"("model":"writer:8b","hasApiKey":true,"enabled":true,"coordinationEnabled":false,)"
              R"("managementBaseUrl":"http://gpu-box:9000","sharesGpuWithComfy":null,)"
              R"("allowApiKeyOverPlainHttp":false})");
    provider.api_key = "";
    EXPECT_FALSE(to_public(provider).has_api_key);
}

}  // namespace
}  // namespace tolvane::model_providers
