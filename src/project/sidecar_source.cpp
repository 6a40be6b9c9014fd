#include "project/sidecar_source.hpp"

#include <system_error>

#include <nlohmann/json.hpp>

#include "infra/crypto/digest.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::project::tiptap {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view RECORD_KEY = "markdownSha256";
constexpr std::string_view QUOTED_KEY = "\"markdownSha256\"";
constexpr std::string_view RECORD_OPENING = "\"markdownSha256\":\"";
constexpr std::string_view RECORD_CLOSING = "\"}";
constexpr std::size_t DIGEST_LENGTH = 64;
constexpr std::string_view JSON_WHITE_SPACE = " \t\n\r";

std::string_view trim_json_white_space(std::string_view text) {
    const std::size_t first = text.find_first_not_of(JSON_WHITE_SPACE);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(JSON_WHITE_SPACE) - first + 1);
}

bool is_lower_hex(std::string_view text) {
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

struct TrailingRecord {
    std::string_view digest;
    // Where the member begins: at its comma, or right after the brace of an
    // object that holds nothing else.
    std::size_t member_start = 0;
};

// A quote cannot stand unescaped inside a JSON string, so in valid JSON text
// these exact bytes before the final brace are the top-level object's last member.
std::optional<TrailingRecord> trailing_record(std::string_view text) {
    const std::size_t length = RECORD_OPENING.size() + DIGEST_LENGTH + RECORD_CLOSING.size();
    if (text.size() <= length || !text.ends_with(RECORD_CLOSING)) return std::nullopt;
    const std::size_t opening = text.size() - length;
    if (text.substr(opening, RECORD_OPENING.size()) != RECORD_OPENING) return std::nullopt;
    const std::string_view digest = text.substr(opening + RECORD_OPENING.size(), DIGEST_LENGTH);
    if (!is_lower_hex(digest)) return std::nullopt;
    const char before = text[opening - 1];
    if (before == ',') return TrailingRecord{digest, opening - 1};
    if (before == '{') return TrailingRecord{digest, opening};
    return std::nullopt;
}

// Whether the record's name stands as a key anywhere: followed by its colon.
// The same quoted word as a value (a table cell that says "markdownSha256")
// ends a string that no colon follows.
bool names_record_key(std::string_view text) {
    for (std::size_t at = text.find(QUOTED_KEY); at != std::string_view::npos;
         at = text.find(QUOTED_KEY, at + 1)) {
        const std::size_t next = text.find_first_not_of(JSON_WHITE_SPACE, at + QUOTED_KEY.size());
        if (next != std::string_view::npos && text[next] == ':') return true;
    }
    return false;
}

// The object's text without any record of its own and without its closing
// brace: a view into `object_text`, or into `rebuilt` when only a parse could
// take the record out.
std::string_view members_without_record(std::string_view object_text, std::string& rebuilt) {
    if (const auto record = trailing_record(object_text)) {
        return object_text.substr(0, record->member_start);
    }
    const std::string_view members = object_text.substr(0, object_text.size() - 1);
    if (!names_record_key(object_text)) return members;
    // The key stands elsewhere (or inside a nested value): only a parse can tell.
    auto value = json::parse(object_text);
    if (!value || !value->contains(RECORD_KEY)) return members;
    value->erase(RECORD_KEY);
    rebuilt = json::write_compact(*value);
    rebuilt.pop_back();
    return rebuilt;
}

std::optional<fs::file_time_type> modification_time(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

}  // namespace

std::string document_digest(std::string_view document_text) {
    return crypto::lower_hex(crypto::digest_bytes(crypto::sha256(document_text)));
}

std::optional<std::string_view> recorded_digest(std::string_view sidecar_text) {
    const auto record = trailing_record(trim_json_white_space(sidecar_text));
    if (!record) return std::nullopt;
    return record->digest;
}

RecordedSidecar::RecordedSidecar(std::string_view json_content, std::string_view document_text) {
    const std::string_view trimmed = trim_json_white_space(json_content);
    if (!trimmed.starts_with('{')) {
        m_head = json_content;
        return;
    }
    m_head = members_without_record(trimmed, m_rebuilt);
    m_head = m_head.substr(0, m_head.find_last_not_of(JSON_WHITE_SPACE) + 1);
    if (!m_head.ends_with('{')) m_tail.push_back(',');
    m_tail.append(RECORD_OPENING).append(document_digest(document_text)).append(RECORD_CLOSING);
}

std::string with_recorded_digest(std::string_view json_content, std::string_view document_text) {
    const RecordedSidecar sidecar(json_content, document_text);
    const auto [head, tail] = sidecar.stretches();
    return std::string(head).append(tail);
}

std::string without_recorded_digest(std::string_view sidecar_text) {
    const std::string_view trimmed = trim_json_white_space(sidecar_text);
    const auto record = trailing_record(trimmed);
    if (!record) return std::string(sidecar_text);
    return std::string(trimmed.substr(0, record->member_start)).append("}");
}

bool sidecar_describes(std::string_view sidecar_text, const fs::path& sidecar_path,
                       std::string_view document_text, const fs::path& document_path) {
    if (const auto recorded = recorded_digest(sidecar_text)) {
        return *recorded == document_digest(document_text);
    }
    const auto sidecar_time = modification_time(sidecar_path);
    const auto document_time = modification_time(document_path);
    if (!sidecar_time || !document_time) return true;
    return *document_time <= *sidecar_time + UNRECORDED_SAVE_SPREAD;
}

}  // namespace tolvane::project::tiptap
