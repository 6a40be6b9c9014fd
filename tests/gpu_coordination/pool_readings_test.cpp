// What the published pools say about one chat model, and which pool a chat
// provider belongs to.

#include <gtest/gtest.h>

#include "gpu_coordination/chat_pool_reading.hpp"
#include "gpu_coordination/model_name_match.hpp"
#include "gpu_coordination/model_state_word.hpp"
#include "gpu_coordination/provider_pool.hpp"
#include "gpu_coordination/published_pools.hpp"

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;

struct WordCase {
    std::string_view word;
    std::optional<Residency> residency;
};

class StateWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(StateWord, ClassifiesTheSevenWordsAndNothingElse) {
    EXPECT_EQ(classify_model_state_word(GetParam().word), GetParam().residency);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StateWord,
    ::testing::Values(WordCase{" Awake ", Residency::Yes}, WordCase{"starting", Residency::Yes},
                      WordCase{"WAKING", Residency::Yes}, WordCase{"asleep", Residency::No},
                      WordCase{"Sleeping\t", Residency::No}, WordCase{"STOPPING", Residency::No},
                      WordCase{"failed", Residency::No}, WordCase{"hibernating", std::nullopt},
                      WordCase{"awake-ish", std::nullopt}, WordCase{"", std::nullopt},
                      WordCase{"   ", std::nullopt}));

TEST(ModelNameMatch, IgnoresCaseBlanksAndOneLatestTag) {
    EXPECT_TRUE(text_equals("Writer:8B", "writer:8b"));
    EXPECT_TRUE(text_equals(" writer:latest ", "WRITER"));
    EXPECT_TRUE(text_equals("writer", "writer:latest"));
    EXPECT_FALSE(text_equals("writer:latest:latest", "writer"));
    EXPECT_FALSE(text_equals("writer:8b", "writer"));
    EXPECT_FALSE(text_equals("  ", ""));
    EXPECT_FALSE(text_equals("", ""));
}

constexpr std::string_view CHAT_BASE = "http://gpu:11434/v1";

RemoteBackendInfo comfy_backend() {
    return {.kind = BackendKind::Comfy,
            .label = "ComfyUI",
            .base_url = "http://gpu:8188",
            .status = status::Idle{},
            .tier = CapabilityTier::StatusOnly};
}

RemoteBackendInfo chat_backend(RemoteStatus status, std::vector<RemoteModelInfo> models) {
    return {.kind = BackendKind::OllamaDialect,
            .label = "Writer box",
            .base_url = std::string(CHAT_BASE),
            .status = std::move(status),
            .tier = CapabilityTier::Full,
            .models = std::move(models)};
}

RemotePoolInfo pool_of(std::vector<RemoteBackendInfo> backends) {
    return {.host_key = "gpu:8188",
            .label = "gpu:8188",
            .backends = std::move(backends),
            .vram_total_mb = 24576,
            .vram_free_mb = 9000};
}

const RemoteModelInfo STOCK_WRITER{.name = "Writer:latest", .size_vram_mb = 4608};
const RemoteModelInfo ASLEEP_WRITER{
    .name = "writer", .size_vram_mb = 2800, .wake_vram_mb = 12288, .state = "asleep"};
const RemoteModelInfo WAKING_WRITER{
    .name = "writer", .size_vram_mb = 2800, .wake_vram_mb = 12288, .state = "Waking"};
const RemoteModelInfo ODD_WRITER{.name = "writer", .wake_vram_mb = 12288, .state = "dozing"};
const RemoteModelInfo OTHER_MODEL{.name = "sketch:3b", .wake_vram_mb = 6144, .state = "awake"};

struct ChatCase {
    std::string_view name;
    std::vector<RemoteBackendInfo> backends;
    ChatPoolReading reading;

    friend void PrintTo(const ChatCase& c, std::ostream* out) { *out << c.name; }
};

class ChatPool : public ::testing::TestWithParam<ChatCase> {};

TEST_P(ChatPool, ReadsResidencyFromAnsweringBackendsAndWakeSizesFromAny) {
    const std::vector<RemotePoolInfo> pools{pool_of(GetParam().backends)};
    EXPECT_EQ(read_chat_pool(pools, "gpu:8188", CHAT_BASE, "writer"), GetParam().reading);
}

ChatPoolReading card(std::optional<std::uint64_t> wake, bool comfy,
                     std::optional<Residency> residency) {
    return {.vram_free_mb = 9000,
            .vram_total_mb = 24576,
            .wake_vram_mb = wake,
            .comfy_on_host = comfy,
            .residency = residency};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChatPool,
    ::testing::Values(
        ChatCase{"stock_lists_only_resident_models",
                 {comfy_backend(), chat_backend(status::Loaded{}, {STOCK_WRITER})},
                 card(std::nullopt, true, Residency::Yes)},
        ChatCase{"not_listed_is_not_resident",
                 {chat_backend(status::Idle{}, {OTHER_MODEL})},
                 card(std::nullopt, false, Residency::No)},
        ChatCase{"asleep",
                 {chat_backend(status::Loaded{}, {OTHER_MODEL, ASLEEP_WRITER})},
                 card(12288, false, Residency::No)},
        ChatCase{"waking",
                 {chat_backend(status::Loaded{}, {WAKING_WRITER})},
                 card(12288, false, Residency::Yes)},
        ChatCase{"unknown_word",
                 {chat_backend(status::Loaded{}, {ODD_WRITER})},
                 card(12288, false, std::nullopt)},
        ChatCase{"failed_poll_still_gives_the_wake_size",
                 {comfy_backend(), chat_backend(status::Error{"could not reach"}, {ASLEEP_WRITER})},
                 card(12288, true, std::nullopt)},
        ChatCase{"loading_is_nothing_known",
                 {chat_backend(status::Loading{}, {ASLEEP_WRITER})},
                 card(12288, false, std::nullopt)},
        ChatCase{"no_chat_backend", {comfy_backend()}, card(std::nullopt, true, std::nullopt)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ChatPoolReadingOf, AnOpaqueOrOtherBackendIsNoChatBackend) {
    RemoteBackendInfo opaque = chat_backend(status::Loaded{}, {STOCK_WRITER});
    opaque.kind = BackendKind::Opaque;
    RemoteBackendInfo elsewhere = chat_backend(status::Loaded{}, {STOCK_WRITER});
    elsewhere.base_url = std::string(CHAT_BASE) + "/";
    const std::vector<RemotePoolInfo> pools{pool_of({opaque, elsewhere})};
    EXPECT_EQ(read_chat_pool(pools, "gpu:8188", CHAT_BASE, "writer").residency, std::nullopt);
}

TEST(ChatPoolReadingOf, AStaleOrMissingPoolKnowsNothing) {
    const Clock::Instant published{10s};
    const std::vector<RemotePoolInfo> stale{read_published_pool(
        pool_of({comfy_backend(), chat_backend(status::Loaded{}, {STOCK_WRITER})}), published,
        published + 76s)};
    EXPECT_EQ(read_chat_pool(stale, "gpu:8188", CHAT_BASE, "writer"), ChatPoolReading{});
    const std::vector<RemotePoolInfo> fresh{pool_of({comfy_backend()})};
    EXPECT_EQ(read_chat_pool(fresh, "gpu:8189", CHAT_BASE, "writer"), ChatPoolReading{});
}

chat::ModelProvider provider(std::string base_url,
                             std::optional<std::string> management_base_url = std::nullopt) {
    return {.id = "p",
            .base_url = std::move(base_url),
            .management_base_url = std::move(management_base_url)};
}

RemotePoolInfo pool_keyed(std::string key, std::string chat_base) {
    RemoteBackendInfo chat = chat_backend(status::Idle{}, {});
    chat.base_url = std::move(chat_base);
    return {.host_key = std::move(key), .label = "", .backends = {std::move(chat)}};
}

struct ProviderCase {
    std::string_view name;
    chat::ModelProvider provider;
    std::optional<std::string> key;

    friend void PrintTo(const ProviderCase& c, std::ostream* out) { *out << c.name; }
};

class ProviderPool : public ::testing::TestWithParam<ProviderCase> {};

TEST_P(ProviderPool, IsThePoolServingItsAddressElseDerivedFromItsAddresses) {
    const std::vector<RemotePoolInfo> pools{pool_keyed("first:1", "http://shared:11434/v1"),
                                            pool_keyed("second:2", "http://shared:11434/v1")};
    EXPECT_EQ(pool_host_for_provider(pools, GetParam().provider), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProviderPool,
    ::testing::Values(
        ProviderCase{"first_matching_pool", provider("http://shared:11434/v1"), "first:1"},
        ProviderCase{"trailing_slash_falls_through", provider("http://shared:11434/v1/"),
                     "shared:11434"},
        ProviderCase{"management_root_before_base",
                     provider("http://chat:8000/v1", "http://mgmt:11434"), "mgmt:11434"},
        ProviderCase{"unusable_management_root_falls_to_base",
                     provider("http://chat:8000/v1", "http://me:pw@mgmt:11434"), "chat:8000"},
        // The pools hold addresses without credentials, so the provider's are cut too.
        ProviderCase{"credentials_do_not_hide_the_pool",
                     provider("http://me:secret@shared:11434/v1"), "first:1"},
        ProviderCase{"no_key_anywhere", provider("gpu-box:11434"), std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::gpu_coordination
