/*
 * Cuts the file name, and from it the stem, out of a document path by text alone, without looking
 * at the disk.
 */
#include "export_audio/document_names.hpp"

#include "infra/utf8.hpp"

namespace tolvane::export_::audio {

std::optional<std::string> document_file_name(std::string_view file_path) {
    std::string_view path = file_path;
    // Trailing separators and "." components name no file of their own.
    for (;;) {
        while (path.ends_with('/')) path.remove_suffix(1);
        // One round may expose another: "a/b/./" loses its slash, then "/.", and leaves "a/b".
        if (path.ends_with("/.")) {
            path.remove_suffix(2);
        } else {
            break;
        }
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A lone "." gets this far, because the loop only strips one that follows a slash.
    if (last.empty() || last == "." || last == "..") return std::nullopt;
    return utf8::to_lossy(last);
}

std::optional<std::string> document_file_stem(std::string_view file_path) {
    std::optional<std::string> name = document_file_name(file_path);
    if (!name) return std::nullopt;
    const std::size_t dot = name->rfind('.');
    // ".notes" keeps its whole name, while "scene." becomes "scene".
    if (dot != std::string::npos && dot > 0) name->resize(dot);
    return name;
}

}  // namespace tolvane::export_::audio
