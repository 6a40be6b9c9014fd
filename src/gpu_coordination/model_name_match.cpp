/*
 * Brings both names to one normal form, so the comparison itself can be plain byte equality.
 */
#include "gpu_coordination/model_name_match.hpp"

#include <string>

#include "infra/unicode_space.hpp"

namespace tolvane::gpu_coordination {
namespace {

std::string comparable(std::string_view name) {
    std::string text(trim_unicode_space(name));
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Runs after lower-casing, so " Llama3:LATEST " also becomes "llama3", while "llama3:8b" keeps
    // its tag.
    if (text.ends_with(":latest")) text.resize(text.size() - 7);
    return text;
}

}  // namespace

bool text_equals(std::string_view listed, std::string_view wanted) {
    if (trim_unicode_space(listed).empty()) return false;
    return comparable(listed) == comparable(wanted);
}

}  // namespace tolvane::gpu_coordination
