// The address rules of stored providers, as tables of typed text and outcome.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model_providers/endpoint_url.hpp"
#include "model_providers/provider_lookup.hpp"

namespace tolvane::model_providers {
namespace {

struct AddressCase {
    std::string_view name;
    std::string typed;
    // The normalised address, or the error sentence.
    TextResult<std::string> expected;
};

std::string case_name(const ::testing::TestParamInfo<AddressCase>& info) {
    return std::string(info.param.name);
}

TextResult<std::string> refused(std::string_view sentence) {
    return std::unexpected(std::string(sentence));
}

class EndpointAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(EndpointAddress, NormalisesOrRefuses) {
    EXPECT_EQ(validate_endpoint_url(GetParam().typed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndpointAddress,
    ::testing::Values(
        AddressCase{"host_and_port_gets_v1", "http://gpu-box:8000", "http://gpu-box:8000/v1"},
        AddressCase{"trailing_slash_gets_v1", "http://gpu-box:8000/", "http://gpu-box:8000/v1"},
        AddressCase{"v1_loses_its_slash", " https://api.example.com/v1/ ",
                    "https://api.example.com/v1"},
        AddressCase{"other_path_kept", "http://gpu-box/api//", "http://gpu-box/api"},
        AddressCase{"capital_v1_left_as_typed", "http://gpu-box/V1", "http://gpu-box/V1"},
        AddressCase{"case_and_port_as_typed", "HTTP://GPU-Box:80", "HTTP://GPU-Box:80/v1"},
        AddressCase{"ipv6", "http://[::1]:11434", "http://[::1]:11434/v1"},
        AddressCase{"blank", " \t ", refused("Endpoint URL is required.")},
        AddressCase{"no_scheme_reads_host_as_scheme", "localhost:8000",
                    refused("Unsupported URL scheme 'localhost' — use http or https.")},
        AddressCase{"websocket_scheme", "ws://gpu-box/v1",
                    refused("Unsupported URL scheme 'ws' — use http or https.")},
        AddressCase{"ftp_scheme", "ftp://gpu-box/v1",
                    refused("Unsupported URL scheme 'ftp' — use http or https.")},
        AddressCase{"relative", "/v1", refused("Invalid URL: relative URL without a base")},
        AddressCase{"bad_port", "http://gpu-box:99999",
                    refused("Invalid URL: invalid port number")},
        AddressCase{"no_host", "http://:8000/v1", refused("URL must include a host.")},
        AddressCase{"bare_query", "http://gpu-box/v1?",
                    refused("Endpoint URL must not include a query string or fragment.")},
        AddressCase{"bare_fragment", "http://gpu-box/v1#",
                    refused("Endpoint URL must not include a query string or fragment.")},
        AddressCase{"user_information", "http://me:secret@gpu-box:8000",
                    refused("Credentials in the server address are not supported")},
        AddressCase{"user_name_only", "https://me@gpu-box/v1",
                    refused("Credentials in the server address are not supported")}),
    case_name);

class ManagementAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ManagementAddress, NormalisesOrRefuses) {
    EXPECT_EQ(validate_management_url(GetParam().typed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ManagementAddress,
    ::testing::Values(
        AddressCase{"nothing_appended", " http://gpu-box:11434// ", "http://gpu-box:11434"},
        AddressCase{"path_kept", "http://gpu-box/mgmt/", "http://gpu-box/mgmt"},
        AddressCase{"blank", "", refused("Management URL is required.")},
        AddressCase{"scheme", "file:///srv",
                    refused("Unsupported URL scheme 'file' — use http or https.")},
        AddressCase{"query", "http://gpu-box/?a=1",
                    refused("Management URL must not include a query string or fragment.")},
        AddressCase{"credentials", "http://me:pw@gpu-box",
                    refused("Credentials in the server address are not supported")}),
    case_name);

// GPU coordination derives the management root with its own copy of the
// override check; an override it takes must be one the save accepted, and
// one it drops one the save refused.
TEST_P(ManagementAddress, AgreesWithTheManagementRootThatCoordinationUses) {
    const chat::ModelProvider provider{.base_url = "http://gpu-box:8000/v1",
                                       .management_base_url = GetParam().typed};
    const std::optional<std::string> root = management_root(provider);
    if (GetParam().typed.empty()) {
        EXPECT_EQ(root, "http://gpu-box:8000") << "a blank override falls back to the base";
    } else if (GetParam().expected) {
        EXPECT_EQ(root, *GetParam().expected);
    } else {
        EXPECT_EQ(root, std::nullopt);
    }
}

struct PlainHttpCase {
    std::string_view name;
    std::string url;
    bool to_other_machine;
};

class PlainHttp : public ::testing::TestWithParam<PlainHttpCase> {};

TEST_P(PlainHttp, TellsLoopbackFromOtherMachines) {
    EXPECT_EQ(is_plain_http_to_other_machine(GetParam().url), GetParam().to_other_machine);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlainHttp,
    ::testing::Values(PlainHttpCase{"localhost_any_case", "http://LocalHost:8000/v1", false},
                      PlainHttpCase{"ipv4_loopback_block", "http://127.45.0.9/v1", false},
                      PlainHttpCase{"short_ipv4_loopback", "http://127.1/v1", false},
                      PlainHttpCase{"ipv6_loopback", "http://[0:0::1]:8000/v1", false},
                      PlainHttpCase{"lan_address", "http://192.168.1.20:8000/v1", true},
                      PlainHttpCase{"name_starting_like_loopback", "http://127.gpu.example/v1",
                                    true},
                      PlainHttpCase{"localhost_subdomain", "http://localhost.example.com/v1", true},
                      PlainHttpCase{"https_never", "https://192.168.1.20/v1", false}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace tolvane::model_providers
