/*
 * Maps a style word to its enum value by scanning a small table, with a default when nothing
 * matches.
 */
#include "local_llm/writing_style.hpp"

#include "infra/ascii.hpp"

namespace tolvane::local_llm {

WritingStyle parse_writing_style(std::string_view text) {
    struct Spelling {
        std::string_view word;
        WritingStyle style;
    };
    // Several spellings may share a style, but each needs its own row, because only letter case is
    // ignored, not hyphens or spaces.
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
        if (ascii_equal_ignoring_case(text, spelling.word)) return spelling.style;
    }
    return WritingStyle::Creative;
}

}  // namespace tolvane::local_llm
