#pragma once
// The parts of a multipart/form-data body, as an upload route reads them.
//
// Errors: the text of a 400 answer when the content type names no boundary or
// the body is not made of boundary-delimited parts. Threads: any.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::standins::comfyui {

struct FormField {
    std::string name;
    std::optional<std::string> filename;  // set for file parts
    std::string content_type;             // empty when the part names none
    std::string bytes;
};

struct MultipartForm {
    std::vector<FormField> fields;

    // The first part of that name, or null.
    const FormField* find(std::string_view name) const;
};

TextResult<MultipartForm> parse_multipart(std::string_view content_type, std::string_view body);

}  // namespace tolvane::standins::comfyui
