#include "auth/tts_event_stream.hpp"

#include <nlohmann/json.hpp>

#include "infra/ascii.hpp"
#include "infra/json/codec.hpp"
#include "infra/utf8.hpp"

namespace tolvane::auth {
namespace {

constexpr std::string_view WHITE_SPACE = " \t\n\v\f\r";

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(WHITE_SPACE) - first + 1);
}

std::string decode(std::string_view bytes, StreamCharset charset) {
    if (charset == StreamCharset::Utf8) return utf8::to_lossy(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            out.push_back(byte);
        } else {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// The string member `key` of a JSON object, if the value is one and has it.
std::optional<std::string> string_member(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return std::nullopt;
    auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

TextResult<std::string> failed_event(std::string_view payload) {
    auto value = json::parse(payload);
    if (value) {
        if (auto error = string_member(*value, "error")) return std::unexpected(std::move(*error));
    }
    return std::unexpected<std::string>("TTS generation failed");
}

TextResult<std::string> complete_event(std::string_view payload) {
    auto value = json::parse(payload);
    if (!value) {
        return std::unexpected("TTS complete event parse failed: " + value.error().display());
    }
    if (auto url = string_member(*value, "audio_url")) return std::move(*url);
    return std::unexpected<std::string>("No audio_url in TTS complete event");
}

}  // namespace

StreamCharset stream_charset(std::optional<std::string_view> content_type) {
    if (!content_type) return StreamCharset::Utf8;
    std::string_view rest = *content_type;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        std::string_view parameter = trim(rest.substr(0, semicolon));
        rest =
            semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos ||
            !ascii_equal_ignoring_case(trim(parameter.substr(0, equals)), "charset")) {
            continue;
        }
        std::string_view name = trim(parameter.substr(equals + 1));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            name = name.substr(1, name.size() - 2);
        }
        for (std::string_view latin : {"iso-8859-1", "latin1", "us-ascii"}) {
            if (ascii_equal_ignoring_case(name, latin)) return StreamCharset::Latin1;
        }
        return StreamCharset::Utf8;
    }
    return StreamCharset::Utf8;
}

const std::optional<TextResult<std::string>>& TtsEventReader::feed(std::string_view bytes) {
    while (!m_decision && !bytes.empty()) {
        const std::size_t line_feed = bytes.find('\n');
        if (line_feed == std::string_view::npos) {
            m_partial.append(bytes);
            break;
        }
        m_partial.append(bytes.substr(0, line_feed));
        bytes.remove_prefix(line_feed + 1);
        take_line(m_partial);
        m_partial.clear();
    }
    return m_decision;
}

TextResult<std::string> TtsEventReader::finish() {
    if (!m_decision && !m_partial.empty()) take_line(m_partial);
    m_partial.clear();
    if (m_decision) return *m_decision;
    return std::unexpected<std::string>("TTS SSE stream ended without a complete or failed event");
}

void TtsEventReader::take_line(std::string_view raw) {
    while (raw.ends_with('\r')) raw.remove_suffix(1);
    const std::string line = decode(raw, m_charset);
    std::string_view view = line;
    if (view.starts_with("event:")) {
        m_event = trim(view.substr(6));
        return;
    }
    if (!view.starts_with("data:")) return;
    const std::string_view payload = trim(view.substr(5));
    if (m_event == "failed") {
        m_decision = failed_event(payload);
    } else if (m_event == "complete") {
        m_decision = complete_event(payload);
    }
}

TextResult<std::string> parse_tts_event_stream(std::string_view text) {
    TtsEventReader reader;
    reader.feed(text);
    return reader.finish();
}

}  // namespace tolvane::auth
