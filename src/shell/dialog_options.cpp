#include "shell/dialog_options.hpp"

#include <cctype>
#include <system_error>

namespace tolvane::shell {

std::string extension_pattern(std::string_view extension) {
    if (extension.starts_with("*."))
        extension.remove_prefix(2);
    else if (extension.starts_with("."))
        extension.remove_prefix(1);
    if (extension == "*") return "*";
    std::string pattern = "*.";
    for (char c : extension) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(byte));
            pattern += static_cast<char>(std::toupper(byte));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[') {
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

DialogStart dialog_start(std::string_view default_path, const std::filesystem::path& otherwise) {
    DialogStart start;
    const std::filesystem::path path(default_path);
    std::error_code error;
    if (!default_path.empty() && std::filesystem::is_directory(path, error)) {
        start.folder = path;
        return start;
    }
    if (path.has_filename()) start.name = path.filename().string();
    const std::filesystem::path parent = path.parent_path();
    if (path.is_absolute() && std::filesystem::is_directory(parent, error)) {
        start.folder = parent;
    } else if (!otherwise.empty() && std::filesystem::is_directory(otherwise, error)) {
        start.folder = otherwise;
    }
    return start;
}

}  // namespace tolvane::shell
