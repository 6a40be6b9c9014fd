// Addresses as coordination keys and sends them: host keys, credentials cut
// out, and the management root a provider's settings lead to.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gpu_coordination/host_key.hpp"
#include "gpu_coordination/management_root.hpp"
#include "gpu_coordination/user_info.hpp"

namespace tolvane::gpu_coordination {
namespace {

struct KeyCase {
    std::string_view url;
    std::optional<std::string> key;
};

class HostKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HostKey, IsTheSerialisedHostAndTheExplicitOrDefaultPort) {
    EXPECT_EQ(host_key(GetParam().url), GetParam().key) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostKey,
    ::testing::Values(
        KeyCase{"http://LocalHost:11434/v1/", "localhost:11434"},
        KeyCase{"  https://gpu-box \t", "gpu-box:443"},
        KeyCase{"\u00a0http://gpu-box:8188\u3000", "gpu-box:8188"},
        KeyCase{"http://[::1]:8188", "[::1]:8188"},
        KeyCase{"http://[0:0:0:0:0:0:0:1]:8188/", "[::1]:8188"},
        KeyCase{"http://127.0.0.1", "127.0.0.1:80"}, KeyCase{"http://127.0.0.1:80", "127.0.0.1:80"},
        KeyCase{"http://127.1:8188", "127.0.0.1:8188"}, KeyCase{"ws://gpu-box", "gpu-box:80"},
        KeyCase{"wss://gpu-box", "gpu-box:443"},
        KeyCase{"http://me:secret@gpu-box:11434", "gpu-box:11434"},
        KeyCase{"localhost:11434", std::nullopt}, KeyCase{"192.168.1.5:8188", std::nullopt},
        KeyCase{"file:///srv/models", std::nullopt}, KeyCase{"gopher://gpu-box", std::nullopt},
        KeyCase{"http://", std::nullopt}, KeyCase{"", std::nullopt}));

struct StripCase {
    std::string_view url;
    std::string_view stripped;
};

class StripUserInfo : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripUserInfo, CutsTheCredentialsOutOfTheAuthorityOnly) {
    EXPECT_EQ(strip_user_info(GetParam().url), GetParam().stripped);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StripUserInfo,
    ::testing::Values(StripCase{"http://me:secret@gpu-box:11434/v1", "http://gpu-box:11434/v1"},
                      StripCase{"http://me@gpu-box", "http://gpu-box"},
                      // The last "@" of the authority ends the user information.
                      StripCase{"https://a@b:c@gpu-box/", "https://gpu-box/"},
                      // An "@" in the path, the query or the fragment is no credential.
                      StripCase{"http://gpu-box/models/@latest?who=a@b#x@y",
                                "http://gpu-box/models/@latest?who=a@b#x@y"},
                      StripCase{"http://gpu-box:11434", "http://gpu-box:11434"},
                      StripCase{"gpu-box/@path", "gpu-box/@path"}));

chat::ModelProvider with_addresses(std::string base_url,
                                   std::optional<std::string> management_base_url) {
    return {.id = "p",
            .base_url = std::move(base_url),
            .management_base_url = std::move(management_base_url)};
}

struct RootCase {
    std::string_view name;
    std::string base_url;
    std::optional<std::string> management_base_url;
    std::optional<std::string> root;

    friend void PrintTo(const RootCase& c, std::ostream* out) { *out << c.name; }
};

class ManagementRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P(ManagementRoot, ComesFromTheManagementAddressOrTheChatAddress) {
    EXPECT_EQ(management_root(with_addresses(GetParam().base_url, GetParam().management_base_url)),
              GetParam().root);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManagementRoot,
    ::testing::Values(
        RootCase{"v1_dropped", "http://gpu:11434/v1", std::nullopt, "http://gpu:11434"},
        RootCase{"slashes_around_v1", "http://gpu:11434/v1//", std::nullopt, "http://gpu:11434"},
        RootCase{"slashes_before_v1", "http://gpu:11434//v1", std::nullopt, "http://gpu:11434"},
        RootCase{"only_one_v1", "http://gpu:11434/v1/v1", std::nullopt, "http://gpu:11434/v1"},
        RootCase{"v1_is_case_sensitive", "http://gpu:11434/V1", std::nullopt,
                 "http://gpu:11434/V1"},
        RootCase{"v1_must_be_a_segment", "http://gpu:11434/apiv1", std::nullopt,
                 "http://gpu:11434/apiv1"},
        RootCase{"other_path_kept", "http://gpu/ollama/", std::nullopt, "http://gpu/ollama"},
        RootCase{"credentials_cut", "http://me:secret@gpu:11434/v1", std::nullopt,
                 "http://gpu:11434"},
        RootCase{"nothing_left", "/v1/", std::nullopt, std::nullopt},
        RootCase{"blank_management_address_ignored", "http://gpu:11434/v1", "  ",
                 "http://gpu:11434"},
        RootCase{"management_address_wins", "http://gpu:8000/v1", " http://gpu:11434/// ",
                 "http://gpu:11434"},
        RootCase{"management_address_keeps_its_path", "http://gpu:8000/v1", "https://gpu/ollama/v1",
                 "https://gpu/ollama/v1"},
        RootCase{"management_address_with_credentials", "http://gpu:11434/v1",
                 "http://me:secret@gpu:11434", std::nullopt},
        RootCase{"management_address_with_query", "http://gpu:11434/v1", "http://gpu:11434/?a=1",
                 std::nullopt},
        RootCase{"management_address_with_fragment", "http://gpu:11434/v1", "http://gpu:11434#x",
                 std::nullopt},
        RootCase{"management_address_not_web", "http://gpu:11434/v1", "ws://gpu:11434",
                 std::nullopt},
        RootCase{"management_address_without_host", "http://gpu:11434/v1", "http://:11434",
                 std::nullopt},
        RootCase{"management_address_unparsable", "http://gpu:11434/v1", "gpu:11434",
                 std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::gpu_coordination
