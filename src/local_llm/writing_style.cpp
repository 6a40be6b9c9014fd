#include "local_llm/writing_style.hpp"

#include <algorithm>

namespace tolvane::local_llm {
namespace {

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
    return std::ranges::equal(text, lower_word, [](char c, char w) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == w;
    });
}

}  // namespace

WritingStyle parse_writing_style(std::string_view text) {
    struct Spelling {
        std::string_view word;
        WritingStyle style;
    };
    static constexpr Spelling SPELLINGS[] = {
        {"formal", WritingStyle::Formal},
        {"casual", WritingStyle::Casual},
        {"technical", WritingStyle::Technical},
        {"image", WritingStyle::ImagePrompt},
        {"imageprompt", WritingStyle::ImagePrompt},
        {"image-prompt", WritingStyle::ImagePrompt},
        {"image prompt", WritingStyle::ImagePrompt},
    };
    for (const Spelling& spelling : SPELLINGS) {
        if (equals_ignoring_ascii_case(text, spelling.word)) return spelling.style;
    }
    return WritingStyle::Creative;
}

}  // namespace tolvane::local_llm
