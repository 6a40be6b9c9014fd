#pragma once
// A stored reference image as a render sends it: its file's bytes as they
// are, or the file decoded, resized and re-encoded as PNG. The sentences name
// the picture the way the caller's run does ("reference image", "subject
// reference", …), each ending the same way:
// - IoError "{read} read failed ({error}) — regenerate from text";
// - InvalidInput "{decode} could not be decoded ({error}) — regenerate from
//   text";
// - InternalError "failed to re-encode {encode}: {error}".
//
// Blocking (file read, image work). Threads: any.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "infra/result.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {

struct ReferenceWording {
    std::string read;
    std::string decode;
    std::string encode;
};

Result<std::vector<std::uint8_t>> stored_reference_bytes(const std::filesystem::path& file,
                                                         const ReferenceWording& wording);

Result<std::vector<std::uint8_t>> resized_reference_png(const std::filesystem::path& file,
                                                        tolvane::vips_image::ImageSize size,
                                                        const ReferenceWording& wording);

}  // namespace tolvane::imagegen
