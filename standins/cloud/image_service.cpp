/*
 * Answers an image request with a PNG drawn from the prompt and the size alone. generate() checks
 * the bearer token before it parses the body, then the size and the references, and draws only
 * when all of them pass. The reference images are decoded just to validate them.
 */
#include "cloud/image_service.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "cloud/cloud_refusal.hpp"
#include "cloud/prompt_picture.hpp"
#include "infra/crypto/base64.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::standins::cloud {
namespace {

// Bounds the work of one request: the largest picture is 2048 × 2048, or 4,194,304 pixels.
constexpr std::uint32_t LARGEST_SIDE = 2048;
constexpr std::uint32_t DEFAULT_SIDE = 1024;

struct ImageRequest {
    std::string prompt;
    std::optional<std::string> size;
    std::vector<std::string> reference_images;
    std::optional<std::string> project_id;
};
BOOST_DESCRIBE_STRUCT(ImageRequest, (), (prompt, size, reference_images, project_id))

struct ImageAnswer {
    std::string image_b64;
};
BOOST_DESCRIBE_STRUCT(ImageAnswer, (), (image_b64))

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::optional<std::uint32_t> side_of(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not a digit, so "12a" parses as 12 and is
    // refused by the end check. Empty text, a sign, a leading blank and a number too large for 32
    // bits are refused as well.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > LARGEST_SIDE) return std::nullopt;
    return value;
}

// "1536x1024"; nothing for any other text.
std::optional<Size> size_of(std::string_view text) {
    // Splits at the first "x": "10x20x30" leaves "20x30" as the height, which side_of() refuses.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto width = side_of(text.substr(0, x));
    auto height = side_of(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return Size{*width, *height};
}

StandinReply generate(AccountService& accounts, const StandinRequest& request) {
    if (!accounts.bearer_user(request)) return bad_bearer();
    auto body = json::from_text<ImageRequest>(request.body);
    if (!body) return bad_body();
    Size size{DEFAULT_SIDE, DEFAULT_SIDE};
    if (body->size) {
        auto asked = size_of(*body->size);
        if (!asked) return refusal(400, "Unsupported size: " + *body->size);
        size = *asked;
    }
    for (std::size_t i = 0; i < body->reference_images.size(); ++i) {
        if (!crypto::base64_decode(body->reference_images[i])) {
            // Names the first bad entry by its index from 0; later ones are not looked at.
            return refusal(400, "reference_images[" + std::to_string(i) + "] is not Base64");
        }
    }
    const std::string png = prompt_png(body->prompt, size.width, size.height);
    return StandinReply::json(200, json::to_text(ImageAnswer{crypto::base64_encode(png)}));
}

}  // namespace

void add_image_routes(RouteTable& routes, const std::shared_ptr<AccountService>& accounts) {
    routes.add("POST", "/v1/images/generate",
               [accounts](const StandinRequest& request) { return generate(*accounts, request); });
}

}  // namespace tolvane::standins::cloud
