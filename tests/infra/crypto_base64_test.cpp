#include "infra/crypto/base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::crypto {
namespace {

TEST(Base64, EncodesAndDecodesBackToTheSameBytes) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // The two characters past the letters and digits, and bytes a text would end at.
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("\0\0\0", 3), "AAAA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes), c.text);
        EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, EveryByteValueAndLongInputsRoundTrip) {
    std::string every_byte;
    for (int value = 0; value < 256; ++value) every_byte += static_cast<char>(value);
    // Longer than one piece the encoder and decoder hand to OpenSSL, and not a
    // whole number of groups, so the pieces must join and end with padding.
    std::string long_input;
    for (std::size_t i = 0; long_input.size() < (3u << 20) + 2; ++i) {
        long_input += static_cast<char>(i * 7 % 251);
    }
    for (const std::string& bytes : {every_byte, long_input}) {
        const std::string text = base64_encode(bytes);
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        EXPECT_EQ(base64_decode(text), bytes) << bytes.size() << " bytes";
    }
}

TEST(Base64, RefusesMalformedText) {
    const struct {
        const char* text;
        Base64Error error;
    } cases[] = {
        {"Zg=", Base64Error::BadLength},
        {"Zm9", Base64Error::BadLength},
        {"Zm9vY", Base64Error::BadLength},
        {"Zm9v\n", Base64Error::BadLength},  // white space is not skipped
        {"Zm9v    ", Base64Error::BadCharacter},
        {"\tZm9v   ", Base64Error::BadCharacter},
        {"Zm 9", Base64Error::BadCharacter},
        {"Zm-v", Base64Error::BadCharacter},  // the URL-safe alphabet is another one
        {"Zm_v", Base64Error::BadCharacter},
        {"Zm9\xc3", Base64Error::BadCharacter},
        {"Zm=v", Base64Error::BadCharacter},  // padding inside a group
        {"=Zm9", Base64Error::BadCharacter},
        {"Z===", Base64Error::BadCharacter},  // more padding than a group can have
        {"====", Base64Error::BadCharacter},
        {"Zg==Zm9v", Base64Error::BadCharacter},  // padding before the last group
    };
    for (const auto& c : cases) {
        const auto decoded = base64_decode(c.text);
        ASSERT_FALSE(decoded.has_value()) << c.text;
        EXPECT_EQ(decoded.error(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace tolvane::crypto
