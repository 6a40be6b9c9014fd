/*
 * Decides whether sidecar text counts as present. read_sidecar loads the file and puts its text
 * through absent_sidecar_reason, the same test a caller can apply to text before storing it.
 */
#include "project/sidecar_reader.hpp"

#include <string_view>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/text_file.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::project::tiptap {

namespace {

constexpr std::string_view LOG_TARGET = "studio_lib::project::tiptap";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool only_trimmable(std::string_view text) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        // The length is in bytes, so a multi-byte space is skipped whole; zero means another
        // character stands here. Empty text never enters the loop and counts as blank.
        const std::size_t space = space_length_at(text, offset, SpaceSet::Trimmable);
        if (space == 0) return false;
        offset += space;
    }
    return true;
}

}  // namespace

std::optional<std::string> absent_sidecar_reason(std::string_view text) {
    if (only_trimmable(text)) return std::string("it is blank");
    // A leading byte-order mark is not JSON white space, whatever a reader may skip.
    if (text.starts_with(BYTE_ORDER_MARK)) return std::string("it begins with a byte-order mark");
    // Checked without building the value, which would take some ten times the text.
    if (auto failure = json::parse_error(text)) return failure->display();
    return std::nullopt;
}

std::optional<std::string> read_sidecar(const std::filesystem::path& path) {
    auto content = read_text_file(path);
    if (!content) return std::nullopt;
    // absent_sidecar_reason would catch blank text too; testing it first gives an empty file its
    // own log message.
    if (only_trimmable(*content)) {
        log::warn(LOG_TARGET,
                  "empty TipTap sidecar; treating it as absent and synthesizing a fresh one");
        return std::nullopt;
    }
    // Only the presence of a reason counts here; its wording is not logged.
    if (absent_sidecar_reason(*content)) {
        log::warn(LOG_TARGET,
                  "unparseable TipTap sidecar; treating it as absent and synthesizing a fresh one");
        return std::nullopt;
    }
    return std::move(*content);
}

}  // namespace tolvane::project::tiptap
