/*
 * Passes the markdown through render_gfm in CommonMark form; TRY returns a renderer failure at
 * once, and only valid UTF-8 is handed back.
 */
#include "documents/pdf/normalize_markdown.hpp"

#include "documents/gfm_markdown.hpp"
#include "infra/utf8.hpp"

namespace tolvane::documents {

TextResult<std::string> normalize_markdown(std::string_view markdown) {
    std::string text = TRY(render_gfm(markdown, GfmOutput::CommonMark));
    if (!utf8::is_valid(text))
        return std::unexpected(std::string("the rendered markdown is not valid UTF-8"));
    return text;
}

}  // namespace tolvane::documents
