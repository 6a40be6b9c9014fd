// Which hosts the pollers cover, from the ComfyUI settings and the stored
// providers, and the keys the remote unload actions are registered under.

#include "gpu_coordination/poll_targets.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tolvane::gpu_coordination {
namespace {

using chat::ModelProvider;
using chat::ProviderKind;
using imagegen::comfy::ComfySettings;

// Both switches are on and the address is set, so a case can turn off one of them and show that it
// alone removes the target.
ComfySettings comfy_on(std::string base_url) {
    ComfySettings settings;
    settings.enabled = true;
    settings.coordinate_gpu = true;
    settings.base_url = std::move(base_url);
    return settings;
}

// Gives a provider that qualifies for coordination as it stands; cases change the one field they
// are about.
ModelProvider provider(std::string base_url, std::string label = "Box") {
    return {.id = "p1",
            .kind = ProviderKind::Ollama,
            .label = std::move(label),
            .base_url = std::move(base_url),
            .coordination_enabled = true};
}

// "key|label|comfy url|provider id" per target, "-" for an absent backend.
std::string describe(const std::vector<PollTarget>& targets) {
    std::string out;
    for (const PollTarget& target : targets) {
        if (!out.empty()) out += " ; ";
        // An absent backend prints as "-", so a pool with ComfyUI alone ends in "|-" and one with
        // a chat provider alone has "-" in third place.
        out += target.key + "|" + target.label + "|" + target.comfy_base_url.value_or("-") + "|" +
               (target.chat ? target.chat->provider_id : std::string("-"));
    }
    return out;
}

struct TargetCase {
    std::string name;
    ComfySettings settings;
    std::vector<ModelProvider> providers;
    // In the form that describe() writes, with " ; " between targets; an empty text means no
    // target at all.
    std::string expected;
};

// GoogleTest prints a failing case through this operator, as its name instead of its contents.
std::ostream& operator<<(std::ostream& out, const TargetCase& c) {
    return out << c.name;
}

class Targets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(Targets, CoverTheCoordinatedInstanceAndProvider) {
    const TargetCase& c = GetParam();
    const auto providers = c.providers;
    // Providers arrive through a callable that returns a result and not as a plain list, because
    // reading them may fail; a later test takes that path.
    const std::vector<PollTarget> targets = coordinated_targets(
        c.settings, [&] { return TextResult<std::vector<ModelProvider>>(providers); });
    EXPECT_EQ(describe(targets), c.expected);
}

// Takes its argument by value, so the change is made to a copy and the helper can be used inside
// an initialiser.
template <class T>
T with(T p, auto change) {
    change(p);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    , Targets,
    ::testing::Values(
        TargetCase{"nothing_coordinated", ComfySettings{}, {}, ""},
        TargetCase{"comfy_without_opt_in",
                   with(comfy_on("http://gpu:8188"), [](auto& s) { s.coordinate_gpu = false; }),
                   {},
                   ""},
        TargetCase{"comfy_disabled",
                   with(comfy_on("http://gpu:8188"), [](auto& s) { s.enabled = false; }),
                   {},
                   ""},
        TargetCase{"comfy_unusable_address", comfy_on("gpu box"), {}, ""},
        TargetCase{"comfy_alone",
                   comfy_on("http://GPU:8188/sub"),
                   {},
                   "gpu:8188|gpu:8188|http://GPU:8188/sub|-"},
        TargetCase{"same_host_and_port_is_one_pool",
                   comfy_on("http://gpu:8188"),
                   {provider("http://gpu:8188/v1")},
                   "gpu:8188|gpu:8188|http://gpu:8188|p1"},
        TargetCase{"other_host_is_a_second_pool",
                   comfy_on("http://gpu:8188"),
                   {provider("http://llm:11434/v1")},
                   "gpu:8188|gpu:8188|http://gpu:8188|- ; llm:11434|Box|-|p1"},
        TargetCase{"management_address_wins_over_base",
                   ComfySettings{},
                   {with(provider("http://llm:8000/v1"),
                         [](auto& p) { p.management_base_url = "http://llm:11434/"; })},
                   "llm:11434|Box|-|p1"},
        TargetCase{"shared_card_joins_the_comfy_pool",
                   comfy_on("http://gpu:8188"),
                   {with(provider("http://elsewhere:11434"),
                         [](auto& p) { p.shares_gpu_with_comfy = true; })},
                   "gpu:8188|gpu:8188|http://gpu:8188|p1"},
        TargetCase{"shared_card_without_comfy_keeps_its_own_key",
                   ComfySettings{},
                   {with(provider("http://elsewhere:11434"),
                         [](auto& p) { p.shares_gpu_with_comfy = true; })},
                   "elsewhere:11434|Box|-|p1"},
        TargetCase{"empty_label_is_the_key",
                   ComfySettings{},
                   {provider("http://llm:11434", "")},
                   "llm:11434|llm:11434|-|p1"},
        TargetCase{"hosted_kinds_and_opted_out_are_skipped",
                   ComfySettings{},
                   {with(provider("https://api.example:443"),
                         [](auto& p) { p.kind = ProviderKind::Openai; }),
                    with(provider("http://a:1"), [](auto& p) { p.coordination_enabled = false; }),
                    with(provider("http://b:2"), [](auto& p) { p.id = "p2"; })},
                   "b:2|Box|-|p2"},
        TargetCase{
            "no_usable_address_no_chat_target", ComfySettings{}, {provider("not an address")}, ""}),
    [](const auto& param) { return param.param.name; });

// A failed read costs the chat side alone: the ComfyUI target is still there, and the error does
// not reach the caller.
TEST(PollTargets, AnUnreadableProviderListCountsAsNoProvider) {
    const auto targets = coordinated_targets(comfy_on("http://gpu:8188"), [] {
        return TextResult<std::vector<ModelProvider>>(
            std::unexpected("failed to read providers: x"));
    });
    EXPECT_EQ(describe(targets), "gpu:8188|gpu:8188|http://gpu:8188|-");
}

TEST(PollTargets, UnloadKeysNameTheFirstTargetOfEachBackend) {
    // Each target has one backend, so the two keys must come from different entries of the list.
    const std::vector<PollTarget> targets{
        {.key = "gpu:8188", .label = "", .comfy_base_url = "http://gpu:8188/c", .chat = {}},
        {.key = "llm:1",
         .label = "",
         .comfy_base_url = {},
         .chat = ChatTarget{.provider_id = "p9"}}};
    const RemoteUnloadKeys keys = remote_unload_keys(targets);
    // The ComfyUI key pairs the pool's key with the full address, so a change of path alone gives
    // a different key.
    EXPECT_EQ(keys.comfy, (UnloadKey{"gpu:8188", "http://gpu:8188/c"}));
    // The chat key carries the provider's id instead of an address.
    EXPECT_EQ(keys.chat, (UnloadKey{"llm:1", "p9"}));
    const RemoteUnloadKeys none = remote_unload_keys({});
    // With no targets neither key may hold a value, which leaves nothing to register.
    EXPECT_FALSE(none.comfy || none.chat);
}

}  // namespace
}  // namespace tolvane::gpu_coordination
