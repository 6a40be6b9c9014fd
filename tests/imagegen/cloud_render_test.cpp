// The cloud route of the image runs against the cloud stand-in: the canvas
// picks the size the service is asked for, and a failed exchange comes back
// as its text.

#include "imagegen/cloud_render.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cloud/prompt_picture.hpp"
#include "services_fixture.hpp"

namespace tolvane::imagegen {
namespace {

class CloudRender : public ::testing::Test {
protected:
    void SetUp() override { m_env.start(); }
    void TearDown() override { m_env.stop(); }

    // Everything but the size is fixed. The prompt must stay the same as the one given to
    // prompt_png below, because the expected picture is drawn from it.
    KindedResult<std::string> request(std::uint32_t width, std::uint32_t height) {
        return request_cloud_image(m_env.services(), "a red door", width, height, {"\x89PNG-ref"},
                                   "p1");
    }

    CloudServices m_env;
};

struct SizeCase {
    std::uint32_t width, height;
    std::uint32_t sent_width, sent_height;
};

TEST_F(CloudRender, TheCanvasPicksOneOfTheThreeSizes) {
    // A ratio of 1.43 gives the landscape size, 0.7 the portrait one and 1.1 still counts as
    // square. A height of zero is answered with the landscape size instead of an error.
    const SizeCase cases[] = {{1000, 700, 1536, 1024},
                              {700, 1000, 1024, 1536},
                              {1100, 1000, 1024, 1024},
                              {64, 0, 1536, 1024}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto picture = request(c.width, c.height);
        ASSERT_TRUE(picture.has_value()) << picture.error().message;
        EXPECT_EQ(*picture, standins::cloud::prompt_png("a red door", c.sent_width, c.sent_height));
    }
}

TEST_F(CloudRender, AFailedExchangeAnswersItsText) {
    m_env.cloud().faults().set("POST", "/v1/images/generate",
                               {.status = 500, .body = R"({"error":"down"})"});
    auto picture = request(1024, 1024);
    ASSERT_FALSE(picture.has_value());
    // The service's body is appended as it came, not parsed for its error field.
    EXPECT_EQ(picture.error().message,
              R"(Cloud image generation failed (HTTP 500): {"error":"down"})");
}

}  // namespace
}  // namespace tolvane::imagegen
