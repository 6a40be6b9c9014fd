// Listing, saving and deleting providers: the checks and their order, the
// update rules that keep what an input leaves out, coordination for one
// provider at a time, and a store that cannot be read never being replaced.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command/command.hpp"
#include "infra/json/codec.hpp"
#include "model_providers/commands.hpp"
#include "model_providers/provider_commands.hpp"
#include "model_providers/provider_lookup.hpp"
#include "model_providers/provider_store.hpp"
#include "provider_store_fixture.hpp"
#include "support/captured_log.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"

namespace tolvane::model_providers {
namespace {

using chat::ModelProvider;
using chat::ProviderKind;
using chat::SaveModelProviderInput;
using ::testing::HasSubstr;

SaveModelProviderInput input(std::optional<std::string> id = std::nullopt) {
    return {.id = std::move(id),
            .kind = ProviderKind::Ollama,
            .label = "  GPU box ",
            .base_url = "http://127.0.0.1:11434/",
            .model = " writer:8b "};
}

class ProviderCommandsTest : public ProviderStoreTest {
protected:
    std::string save(const SaveModelProviderInput& saved) const {
        auto id = save_model_provider(saved, m_app.path());
        EXPECT_TRUE(id.has_value()) << id.error();
        return id.value_or("");
    }
    ModelProvider only() const {
        const std::vector<ModelProvider> providers = stored();
        EXPECT_EQ(providers.size(), 1U);
        return providers.empty() ? ModelProvider{} : providers.front();
    }
};

TEST_F(ProviderCommandsTest, AddStoresTheTrimmedNormalisedRecordUnderANewId) {
    SaveModelProviderInput added = input();
    added.api_key = " sk-blanks ";
    const std::string id = save(added);
    EXPECT_THAT(id, ::testing::MatchesRegex(
                        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    const ModelProvider stored = only();
    EXPECT_EQ(stored.id, id);
    EXPECT_EQ(stored.label, "GPU box");
    EXPECT_EQ(stored.model, "writer:8b");
    EXPECT_EQ(stored.base_url, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(stored.api_key, " sk-blanks ") << "a key is stored as given";
    EXPECT_TRUE(stored.enabled);
    EXPECT_EQ(stored.coordination_enabled, std::nullopt);
    EXPECT_EQ(stored.management_base_url, std::nullopt);
    EXPECT_EQ(stored.shares_gpu_with_comfy, std::nullopt);

    const auto listed = list_model_providers(m_app.path());
    ASSERT_TRUE(listed.has_value());
    EXPECT_THAT(
        json::to_text(*listed),
        HasSubstr(
            R"("hasApiKey":true,"enabled":true,"coordinationEnabled":null,)"
            R"("managementBaseUrl":null,"sharesGpuWithComfy":null,"allowApiKeyOverPlainHttp":false})"));
}

TEST_F(ProviderCommandsTest, AddWithAnEmptyKeyOrABlankOverrideStoresNone) {
    SaveModelProviderInput added = input();
    added.api_key = "";
    added.management_base_url = "   ";
    save(added);
    EXPECT_EQ(only().api_key, std::nullopt);
    EXPECT_EQ(only().management_base_url, std::nullopt);
}

TEST_F(ProviderCommandsTest, UpdateKeepsWhatTheInputLeavesOutAndItsPlace) {
    SaveModelProviderInput first = input();
    first.api_key = "sk-1";
    first.coordination_enabled = true;
    first.management_base_url = " http://127.0.0.1:9000/ ";
    first.shares_gpu_with_comfy = true;
    const std::string id = save(first);
    save(input());

    // What an Enabled toggle sends.
    SaveModelProviderInput toggle = input(id);
    toggle.kind = ProviderKind::Vllm;
    toggle.label = "Renamed";
    toggle.enabled = false;
    EXPECT_EQ(save(toggle), id);
    const ModelProvider updated = stored().front();
    EXPECT_EQ(updated.id, id);
    EXPECT_EQ(updated.kind, ProviderKind::Vllm);
    EXPECT_EQ(updated.label, "Renamed");
    EXPECT_FALSE(updated.enabled);
    EXPECT_EQ(updated.api_key, "sk-1");
    EXPECT_EQ(updated.coordination_enabled, true);
    EXPECT_EQ(updated.management_base_url, "http://127.0.0.1:9000");
    EXPECT_EQ(updated.shares_gpu_with_comfy, true);
}

TEST_F(ProviderCommandsTest, UpdateWithEmptyTextsClearsTheKeyAndTheOverride) {
    SaveModelProviderInput first = input();
    first.api_key = "sk-1";
    first.management_base_url = "http://127.0.0.1:9000";
    const std::string id = save(first);
    SaveModelProviderInput cleared = input(id);
    cleared.api_key = "";
    cleared.management_base_url = " ";
    cleared.shares_gpu_with_comfy = false;
    save(cleared);
    EXPECT_EQ(only().api_key, std::nullopt);
    EXPECT_EQ(only().management_base_url, std::nullopt);
    EXPECT_EQ(only().shares_gpu_with_comfy, false);
}

TEST_F(ProviderCommandsTest, ThePlainHttpPermissionIsSavedShownAndKeptWhenLeftOut) {
    SaveModelProviderInput allowed = input();
    allowed.allow_api_key_over_plain_http = true;
    const std::string id = save(allowed);
    EXPECT_TRUE(only().allow_api_key_over_plain_http);
    EXPECT_TRUE(to_public(only()).allow_api_key_over_plain_http);
    // An input that leaves it out (the row's Enabled switch) keeps it; one that says false clears
    // it.
    save(input(id));
    EXPECT_TRUE(only().allow_api_key_over_plain_http);
    SaveModelProviderInput withdrawn = input(id);
    withdrawn.allow_api_key_over_plain_http = false;
    save(withdrawn);
    EXPECT_FALSE(only().allow_api_key_over_plain_http);
    EXPECT_FALSE(to_public(only()).allow_api_key_over_plain_http);
}

struct RefusalCase {
    std::string_view name;
    void (*change)(SaveModelProviderInput&);
    std::string error;
};

class SaveRefusal : public ProviderCommandsTest,
                    public ::testing::WithParamInterface<RefusalCase> {};

// The store cannot even be decrypted: a check that passed would end in the
// strict loader's error instead of the one expected here.
TEST_P(SaveRefusal, ChecksTheInputInOrderBeforeTheStoreIsRead) {
    testing::write_file(store_path(), std::string(12, 'x'));
    SaveModelProviderInput refused = input();
    GetParam().change(refused);
    EXPECT_EQ(save_model_provider(refused, m_app.path()).error(), GetParam().error);
    EXPECT_EQ(stored_bytes(), std::string(12, 'x'));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveRefusal,
    ::testing::Values(
        RefusalCase{"blank_label_before_blank_model",
                    [](SaveModelProviderInput& in) {
                        in.label = " ";
                        in.model = "\t";
                    },
                    "A name is required."},
        RefusalCase{"blank_model_before_a_bad_address",
                    [](SaveModelProviderInput& in) {
                        in.model = " ";
                        in.base_url = "gpu-box:8000";
                    },
                    "A model name is required."},
        RefusalCase{"bad_address",
                    [](SaveModelProviderInput& in) { in.base_url = "http://gpu-box/v1?x=1"; },
                    "Endpoint URL must not include a query string or fragment."},
        RefusalCase{"password_in_the_address",
                    [](SaveModelProviderInput& in) { in.base_url = "http://me:pw@gpu-box/v1"; },
                    "Credentials in the server address are not supported"},
        RefusalCase{"bad_management_address",
                    [](SaveModelProviderInput& in) { in.management_base_url = "http://h/#x"; },
                    "Management URL must not include a query string or fragment."},
        RefusalCase{"unreadable_store", [](SaveModelProviderInput&) {},
                    "Your saved model providers could not be read (file is truncated). To protect "
                    "the stored API keys, nothing was changed. If this persists, remove "
                    "model_providers.enc from the app data folder and re-add your endpoints."}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ProviderCommandsTest, UpdateOfAnUnknownIdChangesNothing) {
    save(input());
    const std::string before = stored_bytes();
    EXPECT_EQ(save_model_provider(input("nope"), m_app.path()).error(), "Provider not found.");
    EXPECT_EQ(stored_bytes(), before);
}

TEST_F(ProviderCommandsTest, CoordinationMovesToTheEligibleProviderJustSaved) {
    SaveModelProviderInput a = input();
    a.coordination_enabled = true;
    const std::string a_id = save(a);

    // A hosted provider cannot take coordination over.
    SaveModelProviderInput hosted = input();
    hosted.kind = ProviderKind::Openai;
    hosted.coordination_enabled = true;
    const std::string hosted_id = save(hosted);
    EXPECT_EQ(stored()[0].coordination_enabled, true);
    EXPECT_EQ(stored()[1].coordination_enabled, true);

    testing::CapturedLog log("off,providers=info");
    SaveModelProviderInput b = input();
    b.coordination_enabled = true;
    const std::string b_id = save(b);
    const std::vector<ModelProvider> after = stored();
    EXPECT_EQ(after[0].coordination_enabled, false) << "cleared to false, not null";
    EXPECT_EQ(after[1].coordination_enabled, false) << "whatever its kind";
    EXPECT_EQ(after[2].coordination_enabled, true);
    EXPECT_THAT(log.text(), HasSubstr("[INFO] [providers] GPU coordination moved to another "
                                      "endpoint — clearing it here (one at a time) provider=" +
                                      a_id));
    EXPECT_THAT(log.text(), HasSubstr("provider=" + hosted_id));

    // Saving A again without the field touches neither flag.
    save(input(a_id));
    EXPECT_EQ(stored()[0].coordination_enabled, false);
    EXPECT_EQ(stored()[2].coordination_enabled, true);
    EXPECT_EQ(stored()[2].id, b_id);
}

struct WarningCase {
    std::string_view name;
    std::string base_url;
    bool warned;
};

class PlainHttpWarning : public ProviderCommandsTest,
                         public ::testing::WithParamInterface<WarningCase> {};

TEST_P(PlainHttpWarning, IsLoggedOnlyForPlainHttpToAnotherMachine) {
    testing::CapturedLog log("off,providers=warn");
    SaveModelProviderInput saved = input();
    saved.base_url = GetParam().base_url;
    save(saved);
    const std::string warning =
        "[WARN] [providers] model provider uses plaintext http to a non-loopback host; chat "
        "content will be sent unencrypted url=" +
        only().base_url;
    if (GetParam().warned) {
        EXPECT_THAT(log.text(), HasSubstr(warning));
    } else {
        EXPECT_EQ(log.text(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlainHttpWarning,
    ::testing::Values(WarningCase{"localhost", "http://LOCALhost:8000", false},
                      WarningCase{"ipv4_loopback", "http://127.8.0.1:8000", false},
                      WarningCase{"ipv6_loopback", "http://[::1]:8000", false},
                      WarningCase{"lan", "http://192.168.1.20:8000", true},
                      WarningCase{"https_lan", "https://192.168.1.20:8000", false}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ProviderCommandsTest, DeleteRemovesTheProviderAndLeavesAnEmptyList) {
    const std::string id = save(input());
    ASSERT_TRUE(delete_model_provider(id, m_app.path()).has_value());
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(std::filesystem::exists(store_path()));
    EXPECT_EQ(json::to_text(list_model_providers(m_app.path()).value()), "[]");
}

TEST_F(ProviderCommandsTest, DeleteOfAnUnknownIdWritesNothingNotEvenAFile) {
    ASSERT_TRUE(delete_model_provider("nope", m_app.path()).has_value());
    EXPECT_FALSE(std::filesystem::exists(store_path()));
}

TEST_F(ProviderCommandsTest, DeleteFromAnUndecryptableStoreRefusesAndLeavesIt) {
    save(input());
    std::filesystem::remove(key_path());
    const std::string before = stored_bytes();
    EXPECT_THAT(delete_model_provider("any", m_app.path()).error(),
                HasSubstr("(decryption failed (wrong or regenerated encryption key?))"));
    EXPECT_EQ(stored_bytes(), before);
    EXPECT_EQ(json::to_text(list_model_providers(m_app.path()).value()), "[]");
}

// Through the declared commands, as the interface calls them.
TEST_F(ProviderCommandsTest, TheCommandsWorkOnTheApplicationDirectory) {
    testing::ScopedEnv data_home("XDG_DATA_HOME", m_app.path().string());
    const auto table = command_table();
    const auto saved = testing::call_command(
        testing::command_named(table, "save_model_provider"),
        R"({"input":{"kind":"vllm","label":"Box","baseUrl":"http://127.0.0.1:8000","model":"m",)"
        R"("apiKey":"sk-1"}})");
    ASSERT_TRUE(saved.ok) << saved.text;
    const std::string id = json::from_text<std::string>(saved.text).value();
    const auto listed =
        testing::call_command(testing::command_named(table, "list_model_providers"), "{}");
    ASSERT_TRUE(listed.ok) << listed.text;
    EXPECT_EQ(
        listed.text,
        R"([{"id":")" + id +
            R"(","kind":"vllm","label":"Box","baseUrl":"http://127.0.0.1:8000/v1",)"
            R"("model":"m","hasApiKey":true,"enabled":true,"coordinationEnabled":null,)"
            R"("managementBaseUrl":null,"sharesGpuWithComfy":null,"allowApiKeyOverPlainHttp":false}])");
    EXPECT_THAT(listed.text, ::testing::Not(HasSubstr("sk-1")));
    const auto deleted = testing::call_command(
        testing::command_named(table, "delete_model_provider"), R"({"id":")" + id + R"("})");
    EXPECT_TRUE(deleted.ok) << deleted.text;
    EXPECT_EQ(deleted.text, "null");
}

}  // namespace
}  // namespace tolvane::model_providers
