/*
 * Adds the out-of-memory hint to an exception's message when its type calls for it and the text
 * lacks it, so the hint never appears twice.
 */
#include "comfy_client/exception_reason.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "comfy_client/json_member.hpp"

namespace tolvane::imagegen::comfy {
namespace {

bool says_out_of_memory(std::string_view message) {
    constexpr std::string_view WORDS = "out of memory";
    const auto found = std::ranges::search(message, WORDS, [](char a, char b) {
        // Only the message's side is lower-cased, so WORDS must stay in lower case.
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return !found.empty();
}

bool is_memory_error(const nlohmann::json* data) {
    const nlohmann::json* type = data == nullptr ? nullptr : json_member(*data, "exception_type");
    // Missing data, or a type that is absent or not a string, counts as no memory error.
    return type != nullptr && type->is_string() &&
           type->get_ref<const std::string&>().ends_with("MemoryError");
}

}  // namespace

std::string exception_reason(std::string message, const nlohmann::json* data) {
    if (is_memory_error(data) && !says_out_of_memory(message)) message += " (out of memory)";
    return message;
}

}  // namespace tolvane::imagegen::comfy
