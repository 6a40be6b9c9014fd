/*
 * Converts between the image endpoint's JSON and C++ values: one function writes the request text,
 * the other reads the answer and decodes its picture. Two described structs fix the JSON members,
 * and both functions report failures as texts that name the step that failed.
 */
#include "imagegen_cloud/image_messages.hpp"

#include <vector>

#include <boost/describe/class.hpp>

#include "infra/crypto/base64.hpp"
#include "infra/exception_text.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::imagegen::cloud {
namespace {

// The field names are the member names in the JSON, so renaming one changes the message.
// build_request_body fills the fields by position, and `size` and `project_id` have the same type,
// so swapping them would still compile.
struct GenerateRequest {
    std::string prompt;
    std::optional<std::string> size;
    std::vector<std::string> reference_images;
    std::optional<std::string> project_id;
};
// Makes the fields visible to the JSON codec; a new field has to be added to this list too.
BOOST_DESCRIBE_STRUCT(GenerateRequest, (), (prompt, size, reference_images, project_id))

struct GenerateResponse {
    std::string image_b64;
};
BOOST_DESCRIBE_STRUCT(GenerateResponse, (), (image_b64))

std::string_view base64_error_text(crypto::Base64Error error) {
    switch (error) {
        case crypto::Base64Error::BadLength:
            return "the text is not a whole number of 4-character groups";
        case crypto::Base64Error::BadCharacter:
            return "a character outside the alphabet or a misplaced \"=\"";
    }
    // Reached only by a value outside the two enumerators; the switch has no default, and without
    // this line such a value would run off the end.
    return "not Base64";
}

}  // namespace

TextResult<std::string> build_request_body(const std::string& prompt,
                                           const std::optional<std::string>& size,
                                           std::span<const std::string> reference_images_b64,
                                           const std::optional<std::string>& project_id) {
    try {
        return json::to_text(GenerateRequest{
            prompt, size, {reference_images_b64.begin(), reference_images_b64.end()}, project_id});
    } catch (...) {
        return std::unexpected("Failed to serialize image-gen request: " +
                               exception_text(std::current_exception()));
    }
}

TextResult<std::string> parse_image_response(std::string_view body) {
    auto answer = json::from_text<GenerateResponse>(body);
    if (!answer) {
        return std::unexpected("Failed to parse image-gen response: " + answer.error().display());
    }
    // Decoded only after the JSON has been read, so a bad document and bad Base64 give different
    // texts.
    auto bytes = crypto::base64_decode(answer->image_b64);
    if (!bytes) {
        return std::unexpected("Failed to decode image bytes: " +
                               std::string(base64_error_text(bytes.error())));
    }
    // The decoder reads a last group's unused bits as zero; a canonical text
    // is the one its bytes encode back to.
    if (crypto::base64_encode(*bytes) != answer->image_b64) {
        // For example, "QR==" decodes to the single byte 0x41, which encodes back to "QQ==", so
        // the text is refused.
        return std::unexpected(
            std::string("Failed to decode image bytes: the last group has stray bits"));
    }
    return std::move(*bytes);
}

}  // namespace tolvane::imagegen::cloud
