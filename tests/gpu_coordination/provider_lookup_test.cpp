// Looking stored providers up through a provider source.

#include <gtest/gtest.h>

#include "gpu_coordination/provider_lookup.hpp"

namespace tolvane::gpu_coordination {
namespace {

using chat::ProviderKind;

// Feeds in-memory provider lists to find_provider and find_coordinated_provider through a
// ProviderSource, a callable that yields the whole list or an error text. The builders make the
// input, and id_of reduces a lookup to the id it found, or to nullopt when it succeeded without a
// match. A failed read is a separate outcome, so the last test compares the error text itself.
chat::ModelProvider stored(std::string id, ProviderKind kind, bool coordinated) {
    return {.id = std::move(id), .kind = kind, .coordination_enabled = coordinated};
}

// The returned source owns the list and hands out a copy on each call, so one source can serve
// several lookups. The counter is only borrowed and must outlive the source.
ProviderSource source_of(std::vector<chat::ModelProvider> providers, int* reads = nullptr) {
    return [providers = std::move(providers),
            reads]() -> TextResult<std::vector<chat::ModelProvider>> {
        if (reads != nullptr) ++*reads;
        return providers;
    };
}

std::optional<std::string> id_of(const TextResult<std::optional<chat::ModelProvider>>& found) {
    // The message operand is evaluated only when the check fails, so error() is not called on a
    // result that holds a value.
    EXPECT_TRUE(found.has_value()) << found.error();
    if (!found || !*found) return std::nullopt;
    return (*found)->id;
}

TEST(FindProvider, MatchesTheIdByteForByteAndReadsTheStoreEveryTime) {
    int reads = 0;
    const ProviderSource source = source_of(
        {stored("Local", ProviderKind::Ollama, false), stored("local", ProviderKind::Vllm, false)},
        &reads);
    EXPECT_EQ(id_of(find_provider(source, "local")), "local");
    EXPECT_EQ(id_of(find_provider(source, "local ")), std::nullopt);
    EXPECT_EQ(reads, 2);
}

TEST(FindCoordinatedProvider, IsTheFirstOptedInSelfHostedOne) {
    // A provider with enabled set to false still wins here. The two before it with coordination on
    // are of hosted kinds, "plain" has not opted in, and "later" qualifies but comes after.
    chat::ModelProvider disabled = stored("disabled", ProviderKind::OpenaiCompatible, true);
    disabled.enabled = false;
    const ProviderSource source = source_of({stored("hosted", ProviderKind::Openai, true),
                                             stored("claude", ProviderKind::Anthropic, true),
                                             stored("plain", ProviderKind::Ollama, false), disabled,
                                             stored("later", ProviderKind::Vllm, true)});
    EXPECT_EQ(id_of(find_coordinated_provider(source)), "disabled");
    EXPECT_EQ(
        id_of(find_coordinated_provider(source_of({stored("plain", ProviderKind::Ollama, false)}))),
        std::nullopt);
}

TEST(ProviderLookups, HandTheStoresErrorOn) {
    const ProviderSource broken = []() -> TextResult<std::vector<chat::ModelProvider>> {
        return std::unexpected("failed to read providers: permission denied");
    };
    EXPECT_EQ(find_provider(broken, "p").error(), "failed to read providers: permission denied");
    EXPECT_EQ(find_coordinated_provider(broken).error(),
              "failed to read providers: permission denied");
}

}  // namespace
}  // namespace tolvane::gpu_coordination
