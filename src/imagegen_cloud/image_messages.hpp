#pragma once
// The messages of the cloud's image endpoint. The body sent holds exactly
// "prompt" (unchanged, not trimmed), "size" (null when none), and
// "reference_images" (the pictures' bytes in standard Base64, in order; []
// for none) and "project_id" (null when none). The answer is read for its one
// required member "image_b64", other members ignored.
//
// Errors (texts): build_request_body "Failed to serialize image-gen request:
// {}"; parse_image_response "Failed to parse image-gen response: {}" with
// the JSON reader's text (a missing or repeated "image_b64" among them),
// "Failed to decode image bytes: {}" when "image_b64" is not canonical
// standard Base64 (padding exact, no white space, no stray bits). The
// decoded bytes are not examined. Threads: any.

#include <optional>
#include <span>
#include <string>

#include "infra/result.hpp"

namespace tolvane::imagegen::cloud {

TextResult<std::string> build_request_body(const std::string& prompt,
                                           const std::optional<std::string>& size,
                                           std::span<const std::string> reference_images_b64,
                                           const std::optional<std::string>& project_id);

// The picture's bytes.
TextResult<std::string> parse_image_response(std::string_view body);

}  // namespace tolvane::imagegen::cloud
