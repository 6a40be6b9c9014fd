/*
 * Turns environment files into process variables. load_env_files looks up each name with
 * find_env_file and passes a hit to load_env_file, which reads the text and sets what
 * parse_env_text returns. Parsing works on views into that text and copies only finished keys and
 * values, so the text must stay alive until parsing ends. A nullopt from parse_line or parse_value
 * means a bad line, while an empty string is a valid value. Precedence rests on order: a variable
 * set earlier with valid UTF-8 is found present later and left alone.
 */
#include "app/env_files.hpp"

#include <cstdlib>
#include <system_error>

#include "infra/text_file.hpp"
#include "infra/utf8.hpp"

namespace tolvane::app {
namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// Counting the carriage return as a blank lets the trimming of a line also drop the `\r` of a CRLF
// line end.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim_left(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trim_right(std::string_view text) {
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool is_key_char(char c, bool first) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (first) return letter;
    return letter || (c >= '0' && c <= '9') || c == '.';
}

// Only blanks or a comment may follow a quoted value.
bool rest_is_empty(std::string_view rest) {
    rest = trim_left(rest);
    return rest.empty() || rest.front() == '#';
}

std::optional<std::string> parse_value(std::string_view text) {
    text = trim_left(text);
    if (text.empty()) return std::string();
    // A backslash has no meaning in single quotes, so the next quote closes the value: `'a'b'`
    // leaves `b'` behind it, which makes the line bad.
    if (text.front() == '\'') {
        const std::size_t close = text.find('\'', 1);
        if (close == std::string_view::npos || !rest_is_empty(text.substr(close + 1))) {
            return std::nullopt;
        }
        return std::string(text.substr(1, close - 1));
    }
    if (text.front() == '"') {
        std::string value;
        for (std::size_t i = 1; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                if (!rest_is_empty(text.substr(i + 1))) return std::nullopt;
                return value;
            }
            if (c != '\\') {
                value += c;
                continue;
            }
            // Moves on to the escaped character; a backslash at the very end has none, so the
            // quote can no longer be closed.
            if (++i == text.size()) return std::nullopt;
            switch (text[i]) {
                case 'n':
                    value += '\n';
                    break;
                case 't':
                    value += '\t';
                    break;
                case 'r':
                    value += '\r';
                    break;
                case '"':
                    value += '"';
                    break;
                case '\\':
                    value += '\\';
                    break;
                case '$':
                    value += '$';
                    break;
                // An unlisted escape makes the whole line bad; the backslash is not kept as text.
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;  // no closing quote
    }
    // A bare value ends at a comment that a blank introduces.
    std::size_t end = text.size();
    // Starts at 1 so that `text[i - 1]` exists. In `a#b #c` the `#` at 1 follows a letter and
    // stays, the one at 4 follows a blank and ends the value, giving `a#b`.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '#' && is_blank(text[i - 1])) {
            end = i;
            break;
        }
    }
    return std::string(trim_right(text.substr(0, end)));
}

std::optional<EnvEntry> parse_line(std::string_view line) {
    constexpr std::string_view EXPORT = "export ";
    // The space is part of the prefix, so `export=1` is an ordinary entry with the key `export`.
    if (line.starts_with(EXPORT)) line = trim_left(line.substr(EXPORT.size()));
    // For `A.b = x` the scan stops at the blank with key_end 3, and the blanks around `=` are
    // dropped later. For `1A=x` it stops at 0 and the line is bad.
    std::size_t key_end = 0;
    while (key_end < line.size() && is_key_char(line[key_end], key_end == 0)) ++key_end;
    if (key_end == 0) return std::nullopt;
    std::string_view rest = trim_left(line.substr(key_end));
    if (rest.empty() || rest.front() != '=') return std::nullopt;
    std::optional<std::string> value = parse_value(rest.substr(1));
    if (!value) return std::nullopt;
    return EnvEntry{std::string(line.substr(0, key_end)), std::move(*value)};
}

bool present_as_utf8(const std::string& key) {
    const char* value = std::getenv(key.c_str());
    return value != nullptr && utf8::is_valid(value);
}

}  // namespace

std::vector<EnvEntry> parse_env_text(std::string_view text) {
    if (text.starts_with(BOM)) text.remove_prefix(BOM.size());
    std::vector<EnvEntry> entries;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // Without the npos case the last line would never be consumed: npos + 1 wraps to 0, and
        // substr(0) would return the same text again.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        line = trim_right(trim_left(line));
        if (line.empty() || line.front() == '#') continue;
        std::optional<EnvEntry> entry = parse_line(line);
        if (!entry) break;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start,
                                                   std::string_view name) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(start, error);
    if (error) return std::nullopt;
    for (;;) {
        std::filesystem::path candidate = folder / name;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
        // The root is its own parent, so this check is what ends the loop once the root itself has
        // been searched.
        if (!folder.has_relative_path()) return std::nullopt;
        folder = folder.parent_path();
    }
}

void load_env_file(const std::filesystem::path& file, BuildKind build) {
    auto text = read_text_file(file);
    if (!text) return;
    for (const EnvEntry& entry : parse_env_text(*text)) {
        if (build == BuildKind::Release && entry.key == ONNX_RUNTIME_PATH_VARIABLE) continue;
        // An existing variable gets past this check only when its value is not valid UTF-8. The
        // overwrite flag of 1 below is what replaces it then; with 0 the old value would stay.
        if (present_as_utf8(entry.key)) continue;
        ::setenv(entry.key.c_str(), entry.value.c_str(), 1);
    }
}

void load_env_files(const std::filesystem::path& start, BuildKind build) {
    for (std::string_view name : ENV_FILE_NAMES) {
        if (auto file = find_env_file(start, name)) load_env_file(*file, build);
    }
}

}  // namespace tolvane::app
