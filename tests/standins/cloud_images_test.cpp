// The cloud stand-in's image route: a real PNG of the size asked for, the
// prompt's words inked on it, and the refusals of bad requests.

#include <gtest/gtest.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include "cloud/bitmap_font.hpp"
#include "cloud/cloud_standin.hpp"
#include "cloud/prompt_picture.hpp"
#include "cloud_client.hpp"
#include "infra/crypto/base64.hpp"

namespace tolvane::standins::cloud {
namespace {

using testing::CloudClient;
using testing::error_message;

// Reads four bytes, highest first, as PNG stores its numbers: 00 00 01 2C gives 300. The cast to
// unsigned char matters where char is signed, since a byte such as FF would otherwise widen to a
// negative value and set all the higher bits.
std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The pixels of a PNG as encode_png writes it (one IDAT, filter 0 rows).
RgbImage decoded(std::string_view png) {
    RgbImage image;
    std::string idat;
    // Starts after the eight-byte signature. Every chunk has 12 bytes besides its data (length,
    // type and checksum), so the condition ensures that the length and type can be read.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = read_u32(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        const std::string_view data = png.substr(at + 8, length);
        if (type == "IHDR") {
            image.width = read_u32(data, 0);
            image.height = read_u32(data, 4);
        }
        if (type == "IDAT") idat += data;
        // Steps over data and checksum alike; the checksum is not compared. A 13-byte IHDR at
        // offset 8 puts the next chunk at 33.
        at += 12 + length;
    }
    // Three bytes a pixel, and each stored row has one filter byte in front. At 300 × 260 a row is
    // 900 bytes and the raw data 260 × 901 = 234260.
    const std::size_t row = static_cast<std::size_t>(image.width) * 3;
    uLongf size = static_cast<uLongf>(image.height * (row + 1));
    std::string raw(size, '\0');
    // On entry size is the buffer's capacity, so data that unpacks to more than the header's
    // dimensions allow fails with Z_BUF_ERROR.
    EXPECT_EQ(
        uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                   reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())),
        Z_OK);
    // Copies each row without its filter byte, leaving the pixels contiguous as inked indexes
    // them.
    for (std::uint32_t y = 0; y < image.height; ++y)
        image.pixels.append(raw, y * (row + 1) + 1, row);
    return image;
}

// True for a pure black pixel, all three channels zero. The coordinates must lie inside the image;
// in a picture 300 wide, (4, 4) starts at byte (4 × 300 + 4) × 3 = 3612.
bool inked(const RgbImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
    // The length is given because a literal of zero bytes would make an empty string.
    return image.pixels.compare(at, 3, std::string(3, '\0')) == 0;
}

class CloudImageRoute : public ::testing::Test {
protected:
    void SetUp() override {
        auto server = start_cloud_standin({.clock = &m_clock});
        ASSERT_TRUE(server.has_value()) << server.error().display();
        m_server = std::move(*server);
        // The client keeps a reference to the server, so it is made after m_server is filled and,
        // being declared later, is destroyed before it.
        m_cloud = std::make_unique<CloudClient>(*m_server);
        m_token = m_cloud->signup("ann@example.org", "secret-1")["accessToken"].get<std::string>();
    }
    // Takes the token as an argument so that a test can send a stale one; the overload below uses
    // the signed-up user's.
    http::Response generate(const nlohmann::json& body, std::string token) const {
        http::Request request{.method = http::Method::Post,
                              .url = m_server->url("/v1/images/generate"),
                              .headers = {{"Authorization", "Bearer " + token}},
                              .body = body.dump()};
        return *http::HttpClient().send(request);
    }
    http::Response generate(const nlohmann::json& body) const { return generate(body, m_token); }

    ManualClock m_clock;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<CloudClient> m_cloud;
    std::string m_token;
};

// The size is JSON rather than a string so that a test can pass null.
nlohmann::json request(std::string prompt, nlohmann::json size) {
    return {{"prompt", std::move(prompt)},
            {"size", std::move(size)},
            {"reference_images", nlohmann::json::array()},
            {"project_id", nullptr}};
}

TEST_F(CloudImageRoute, AnswersAPngOfTheAskedSizeWithThePromptInked) {
    auto answer = generate(request("HI", "300x260"));
    ASSERT_EQ(answer.status, 200) << answer.body;
    auto png =
        crypto::base64_decode(nlohmann::json::parse(answer.body)["image_b64"].get<std::string>());
    ASSERT_TRUE(png.has_value());
    // Checked before decoding, because decoded skips these eight bytes without looking at them.
    ASSERT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const RgbImage image = decoded(*png);
    ASSERT_EQ(image.width, 300u);
    ASSERT_EQ(image.height, 260u);

    // Scale 2 at this size: "H" then "I", each font pixel a 2 × 2 block from (4, 4).
    const std::uint32_t scale = text_scale(300, 260);
    ASSERT_EQ(scale, 2u);
    // Counts the ink of the whole picture. The loop below samples the glyph cells, and comparing
    // the two totals catches stray ink elsewhere.
    std::size_t ink = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) ink += inked(image, x, y);
    std::size_t expected_ink = 0;
    for (const char c : std::string("HI")) {
        const Glyph glyph = glyph_of(c);
        // The margin is two font pixels and "I" starts four further on, so at scale 2 "H" begins
        // at x = 4 and "I" at x = 12.
        const std::uint32_t left = 2 * scale + (c == 'I' ? 4 * scale : 0);
        for (int row = 0; row < GLYPH_HEIGHT; ++row) {
            for (int column = 0; column < GLYPH_WIDTH; ++column) {
                // The highest of a row's GLYPH_WIDTH bits is the leftmost column.
                const bool on = (glyph[row] >> (GLYPH_WIDTH - 1 - column)) & 1;
                expected_ink += on ? scale * scale : 0;
                // Tests the top left pixel of each block; a block that is only partly filled shows
                // up in the total instead.
                EXPECT_EQ(inked(image, left + column * scale, 2 * scale + row * scale), on)
                    << c << " row " << row << " column " << column;
            }
        }
    }
    EXPECT_EQ(ink, expected_ink);
}

TEST_F(CloudImageRoute, EqualPromptsGiveEqualPicturesAndOthersDiffer) {
    // Compares the encoded bytes, so both the drawing and the compression have to be repeatable.
    EXPECT_EQ(prompt_png("a cat", 64, 48), prompt_png("a cat", 64, 48));
    EXPECT_NE(prompt_png("a cat", 64, 48), prompt_png("a dog", 64, 48));
    // Words that do not fit a line wrap, so the picture keeps them all.
    const RgbImage narrow = prompt_picture("ab cd", 20, 40);
    bool second_line = false;
    // Looks along row 8, taken as the top of the second line: a margin of 2 and a line step of 6.
    // Ink there means that "cd" moved down instead of being cut off at the right edge.
    for (std::uint32_t x = 0; x < narrow.width; ++x) second_line |= inked(narrow, x, 2 + 6);
    EXPECT_TRUE(second_line);
}

TEST_F(CloudImageRoute, ANullSizeDrawsTheDefaultSquare) {
    auto answer = generate(request("x", nullptr));
    ASSERT_EQ(answer.status, 200) << answer.body;
    auto png =
        crypto::base64_decode(nlohmann::json::parse(answer.body)["image_b64"].get<std::string>());
    ASSERT_TRUE(png.has_value());
    // Equal prompts give equal bytes, so a picture drawn directly at 1024 × 1024 can stand for the
    // expected answer.
    EXPECT_EQ(*png, prompt_png("x", 1024, 1024));
}

struct RefusalCase {
    std::string name;
    nlohmann::json body;
    int status;
    std::string message;
};

class CloudImageRefusal : public CloudImageRoute,
                          public ::testing::WithParamInterface<RefusalCase> {};

// Sends a live token in every case, which leaves the body as the reason for the refusal.
TEST_P(CloudImageRefusal, SaysWhy) {
    auto answer = generate(GetParam().body);
    EXPECT_EQ(answer.status, GetParam().status);
    EXPECT_EQ(error_message(answer), GetParam().message);
}

// Puts a well-formed reference at index 0 and the given one at index 1, so the index in the
// message shows which entry was refused.
nlohmann::json with_reference(std::string reference) {
    nlohmann::json body = request("x", "8x8");
    // Two plain strings in braces make an array here; nlohmann builds an object only when every
    // element is itself a pair starting with a string.
    body["reference_images"] = {"QUJD", std::move(reference)};
    return body;
}

// "0x8" is a width of 0 and a height of 8, not a hexadecimal number. "QU" has two characters where
// padded Base64 comes in groups of four.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudImageRefusal,
    ::testing::Values(
        RefusalCase{"no_prompt", {{"size", "8x8"}}, 400, "Invalid request body"},
        RefusalCase{"size_word", request("x", "large"), 400, "Unsupported size: large"},
        RefusalCase{"size_too_wide", request("x", "4096x8"), 400, "Unsupported size: 4096x8"},
        RefusalCase{"size_zero", request("x", "0x8"), 400, "Unsupported size: 0x8"},
        RefusalCase{"reference_not_base64", with_reference("QU"), 400,
                    "reference_images[1] is not Base64"}),
    [](const auto& case_info) { return case_info.param.name; });

// Kept out of the table because the table's test has no column for a token.
TEST_F(CloudImageRoute, RefusesAStaleBearer) {
    auto answer = generate(request("x", "8x8"), "at_unknown");
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(error_message(answer), "Invalid or expired access token");
}

}  // namespace
}  // namespace tolvane::standins::cloud
