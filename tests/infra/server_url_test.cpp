// Server addresses in their standard form: the host forms, default ports,
// user information and path segments as the parser serialises them.
#include "infra/http/server_url.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tolvane::http {
namespace {

struct SerializeCase {
    std::string text;
    std::string serialized;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SerializeCase. A failing row is then shown by its address.
void PrintTo(const SerializeCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ParseServerUrl : public ::testing::TestWithParam<SerializeCase> {};

TEST_P(ParseServerUrl, SerializesTheStandardForm) {
    const auto url = parse_server_url(GetParam().text);
    ASSERT_TRUE(url.has_value()) << url.error().reason;
    EXPECT_EQ(url->serialize(), GetParam().serialized);
}

// Host numbers may be hex, octal or decimal: 017700000001 and 2130706433 are both 0x7f000001, or
// 127.0.0.1. The last part fills the bytes left over, so 257 in 192.168.257 becomes 1.1 (256 + 1).
// A port is dropped only when it is its own scheme's default: https keeps 80. Of two equally long
// zero runs in an IPv6 address the first is shortened. An escaped %2E%2e acts as .. and removes a,
// while 0xg.example is no number and stays a name.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseServerUrl,
    ::testing::Values(SerializeCase{"http://0x7f.1:8188", "http://127.0.0.1:8188/"},
                      SerializeCase{"http://0x7F.0.0.1.", "http://127.0.0.1/"},
                      SerializeCase{"http://017700000001", "http://127.0.0.1/"},
                      SerializeCase{"http://2130706433", "http://127.0.0.1/"},
                      SerializeCase{"http://192.168.257", "http://192.168.1.1/"},
                      SerializeCase{"HTTP://Box.LAN:80/a", "http://box.lan/a"},
                      SerializeCase{"https://box:443", "https://box/"},
                      SerializeCase{"wss://box:443/ws", "wss://box/ws"},
                      SerializeCase{"ws://box:80", "ws://box/"},
                      SerializeCase{"https://box:80", "https://box:80/"},
                      SerializeCase{"http://[0:0:0:0:0:0:0:1]:8188", "http://[::1]:8188/"},
                      SerializeCase{"http://[2001:DB8:0:0:1:0:0:1]", "http://[2001:db8::1:0:0:1]/"},
                      SerializeCase{"http://[::ffff:127.0.0.1]", "http://[::ffff:7f00:1]/"},
                      SerializeCase{"http://[1::]", "http://[1::]/"},
                      SerializeCase{"http://a:b@box/x", "http://box/x"},
                      SerializeCase{"http:\\\\box\\a\\b", "http://box/a/b"},
                      SerializeCase{"http://box/a/./b/../c/", "http://box/a/c/"},
                      SerializeCase{"http://box/a/%2E%2e", "http://box/"},
                      SerializeCase{"http://box/a b", "http://box/a%20b"},
                      SerializeCase{"http://0xg.example", "http://0xg.example/"}));

}  // namespace
}  // namespace tolvane::http
