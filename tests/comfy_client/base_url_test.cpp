// The stored base address: the URL checks in their order and the user's
// letters kept.

#include "comfy_client/base_url.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tolvane::imagegen::comfy {
namespace {

struct NormalizeCase {
    std::string typed;
    std::string expected;  // the stored address, or the error text
    bool ok = true;
};

void PrintTo(const NormalizeCase& c, std::ostream* out) {
    *out << '"' << c.typed << '"';
}

NormalizeCase refused(std::string typed, std::string error) {
    return {std::move(typed), std::move(error), false};
}

class NormalizeBaseUrl : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeBaseUrl, StoresOrRefuses) {
    const auto result = normalize_base_url(GetParam().typed);
    if (GetParam().ok) {
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(*result, GetParam().expected);
    } else {
        ASSERT_FALSE(result.has_value()) << *result;
        EXPECT_EQ(result.error(), GetParam().expected);
    }
}

constexpr const char* CREDENTIALS = "Credentials in the server address are not supported";
constexpr const char* QUERY = "ComfyUI URL must not include a query string or fragment.";

INSTANTIATE_TEST_SUITE_P(
    Addresses, NormalizeBaseUrl,
    ::testing::Values(
        NormalizeCase{"localhost:8188", "http://localhost:8188"},
        NormalizeCase{" HTTPS://127.0.0.1:8188/// ", "https://127.0.0.1:8188"},
        NormalizeCase{"http://127.0.0.1:8188/comfy/", "http://127.0.0.1:8188/comfy"},
        NormalizeCase{"\u00A0http://box.lan:8188\t", "http://box.lan:8188"},
        // Host, port and path stay as typed, even where the parser would
        // rewrite them.
        NormalizeCase{"http://MyBox.LAN:8188/Comfy", "http://MyBox.LAN:8188/Comfy"},
        NormalizeCase{"0x7f.1:8188", "http://0x7f.1:8188"},
        NormalizeCase{"http://017700000001:8188", "http://017700000001:8188"},
        NormalizeCase{"http://127.1", "http://127.1"},
        NormalizeCase{"http://[::1]:8188", "http://[::1]:8188"},
        NormalizeCase{"http://[::ffff:192.168.0.1]", "http://[::ffff:192.168.0.1]"},
        NormalizeCase{"http://box:80/", "http://box:80"},
        NormalizeCase{"http://box:/", "http://box:"}, NormalizeCase{"HtTp://box", "http://box"},
        NormalizeCase{"http://box/a@b", "http://box/a@b"}, refused("", "ComfyUI URL is required."),
        refused(" \n\u3000", "ComfyUI URL is required."),
        refused("ftp://box", "Unsupported URL scheme 'ftp' — use http or https."),
        refused("FTP://box", "Unsupported URL scheme 'ftp' — use http or https."),
        refused("ws://box:8188", "Unsupported URL scheme 'ws' — use http or https."),
        refused("file:///tmp/x", "Unsupported URL scheme 'file' — use http or https."),
        // Without "://" the text is taken for a host, here one with user information.
        refused("mailto:someone@box", CREDENTIALS),
        refused("1http://box", "Invalid URL: relative URL without a base"),
        refused("http://", "URL must include a host."),
        refused("http://:8188", "URL must include a host."),
        refused("http://box:99999", "Invalid URL: invalid port number"),
        refused("http://box:81a", "Invalid URL: invalid port number"),
        refused("http://1.2.3.256", "Invalid URL: invalid IPv4 address"),
        refused("http://1.2.3.4.5", "Invalid URL: invalid IPv4 address"),
        refused("http://0x100000000", "Invalid URL: invalid IPv4 address"),
        refused("http://09.1", "Invalid URL: invalid IPv4 address"),
        refused("http://[::1", "Invalid URL: invalid IPv6 address"),
        refused("http://[1:2:3:4:5:6:7:8:9]", "Invalid URL: invalid IPv6 address"),
        refused("http://[::1]x:8188", "Invalid URL: invalid IPv6 address"),
        refused("http://bo x", "Invalid URL: invalid domain character"),
        refused("http://box%25", "Invalid URL: invalid domain character"),
        refused("http://bücher.example", "Invalid URL: non-ASCII host names are not supported"),
        refused("http://b%C3%BCcher.example",
                "Invalid URL: non-ASCII host names are not supported"),
        refused("http://user:secret@box:8188", CREDENTIALS),
        refused("http://user@box", CREDENTIALS), refused("http://@box", CREDENTIALS),
        refused("http://box:8188/?", QUERY), refused("http://box:8188#", QUERY),
        refused("http://box/?a=1", QUERY),
        // The scheme is checked before the host, the host before credentials.
        refused("ftp://user@", "Unsupported URL scheme 'ftp' — use http or https."),
        refused("http://user@", "URL must include a host."),
        refused("http://user:pw@box?x", CREDENTIALS)));

TEST(NormalizeBaseUrl, NoRefusalRepeatsTheUserInformation) {
    for (const char* typed : {"http://alice:hunter2@box", "http://alice:hunter2@[::1",
                              "http://alice:hunter2@box:99999", "http://alice:hunter2@"}) {
        const auto result = normalize_base_url(typed);
        ASSERT_FALSE(result.has_value()) << typed;
        EXPECT_EQ(result.error().find("alice"), std::string::npos) << result.error();
        EXPECT_EQ(result.error().find("hunter2"), std::string::npos) << result.error();
    }
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
