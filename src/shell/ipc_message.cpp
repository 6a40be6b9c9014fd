#include "shell/ipc_message.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "infra/json/codec.hpp"
#include "infra/utf8.hpp"

namespace tolvane::shell {

namespace {

// Recognises one value in the compact form a writer gives (object keys in any
// order but none twice); any other form, valid or not, is left to the full
// reader.
class CompactValue {
public:
    explicit CompactValue(std::string_view text) : m_text(text) {}

    bool whole() { return value(0) && m_index == m_text.size(); }

private:
    // Well inside the reader's nesting limit, so a value it would refuse as
    // too deep is never taken here.
    static constexpr int MAX_DEPTH = 64;

    bool value(int depth) {
        if (m_index >= m_text.size()) return false;
        switch (m_text[m_index]) {
            case '{':
                return depth < MAX_DEPTH && object(depth + 1);
            case '[':
                return depth < MAX_DEPTH && array(depth + 1);
            case '"':
                return string(Escapes::All);
            case 't':
                return word("true");
            case 'f':
                return word("false");
            case 'n':
                return word("null");
            default:
                return integer();
        }
    }

    bool object(int depth) {
        ++m_index;
        if (take('}')) return true;
        // Keys hold no escapes here, so a repeated key is a repeated text.
        std::vector<std::string_view> keys;
        do {
            const std::size_t start = m_index + 1;
            if (!string(Escapes::None)) return false;
            keys.push_back(m_text.substr(start, m_index - 1 - start));
            if (!take(':') || !value(depth)) return false;
        } while (take(','));
        std::ranges::sort(keys);
        return std::ranges::adjacent_find(keys) == keys.end() && take('}');
    }

    bool array(int depth) {
        ++m_index;
        if (take(']')) return true;
        do {
            if (!value(depth)) return false;
        } while (take(','));
        return take(']');
    }

    enum class Escapes { None, All };

    bool string(Escapes escapes) {
        if (!take('"')) return false;
        const std::size_t start = m_index;
        while (m_index < m_text.size()) {
            const auto c = static_cast<unsigned char>(m_text[m_index]);
            if (c == '"') {
                const bool valid = utf8::is_valid(m_text.substr(start, m_index - start));
                ++m_index;
                return valid;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++m_index;
                if (escapes == Escapes::None || !escape()) return false;
            } else {
                ++m_index;
            }
        }
        return false;
    }

    // The escape after a backslash, taken as the JSON reader takes it: a
    // surrogate only as the first half of a pair whose second follows.
    bool escape() {
        if (m_index >= m_text.size()) return false;
        const char kind = m_text[m_index++];
        if (kind != 'u')
            return std::string_view(R"("\/bfnrt)").find(kind) != std::string_view::npos;
        const auto unit = code_unit();
        if (!unit || *unit < 0xD800 || *unit > 0xDFFF) return unit.has_value();
        if (*unit > 0xDBFF || !take('\\') || !take('u')) return false;
        const auto second = code_unit();
        return second && *second >= 0xDC00 && *second <= 0xDFFF;
    }

    // The four hex digits of a `\u` escape.
    std::optional<unsigned> code_unit() {
        constexpr std::size_t DIGITS = 4;
        if (m_text.size() - m_index < DIGITS) return std::nullopt;
        const char* first = m_text.data() + m_index;
        unsigned unit = 0;
        const auto [end, error] = std::from_chars(first, first + DIGITS, unit, 16);
        if (error != std::errc{} || end != first + DIGITS) return std::nullopt;
        m_index += DIGITS;
        return unit;
    }

    bool word(std::string_view literal) {
        if (m_text.substr(m_index, literal.size()) != literal) return false;
        m_index += literal.size();
        return true;
    }

    // An integer as it is written back: no `-0`, no leading zero, and few
    // enough digits to fit any integer type; fractions and exponents are not.
    bool integer() {
        const bool negative = take('-');
        const std::size_t start = m_index;
        while (m_index < m_text.size() && m_text[m_index] >= '0' && m_text[m_index] <= '9')
            ++m_index;
        const std::size_t digits = m_index - start;
        if (digits == 0 || digits > 18) return false;
        if (m_text[start] == '0' && (digits > 1 || negative)) return false;
        return m_index == m_text.size() ||
               std::string_view(".eE").find(m_text[m_index]) == std::string_view::npos;
    }

    bool take(char c) {
        if (m_index >= m_text.size() || m_text[m_index] != c) return false;
        ++m_index;
        return true;
    }

    std::string_view m_text;
    std::size_t m_index = 0;
};

}  // namespace

TextResult<IpcMessage> read_ipc_message(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) {
        // Text that a lenient parser accepts is JSON the strict reader refused
        // for a repeated key: its own sentence says which.
        if (nlohmann::json::accept(text)) return std::unexpected(parsed.error().display());
        return std::unexpected(std::string(MALFORMED_MESSAGE));
    }
    nlohmann::json& request = *parsed;
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string())
        return std::unexpected(std::string(MALFORMED_MESSAGE));
    nlohmann::json args =
        request.contains("args") ? std::move(request["args"]) : nlohmann::json::object();
    return IpcMessage{request["cmd"].get<std::string>(), std::move(args)};
}

namespace {

constexpr std::string_view CALL_HEAD = R"({"cmd":")";

// The arguments' text of a message in the shim's form, {"cmd":"<name>","args":
// <value>} with a compact value, as a view into `text`; nullopt for any other.
std::optional<std::string_view> compact_arguments(std::string_view text) {
    constexpr std::string_view MIDDLE = R"(","args":)";
    const auto command = call_command_name(text);
    if (!command || !text.ends_with('}')) return std::nullopt;
    if (!CompactValue(text.substr(CALL_HEAD.size() - 1, command->size() + 2)).whole())
        return std::nullopt;
    const std::size_t name_end = CALL_HEAD.size() + command->size();
    if (text.substr(name_end, MIDDLE.size()) != MIDDLE) return std::nullopt;
    const std::size_t args_start = name_end + MIDDLE.size();
    if (args_start >= text.size()) return std::nullopt;
    const std::string_view args = text.substr(args_start, text.size() - 1 - args_start);
    if (!CompactValue(args).whole()) return std::nullopt;
    return args;
}

}  // namespace

std::optional<std::string_view> call_command_name(std::string_view message) {
    if (!message.starts_with(CALL_HEAD)) return std::nullopt;
    const std::size_t name_end = message.find('"', CALL_HEAD.size());
    if (name_end == std::string_view::npos) return std::nullopt;
    const std::string_view command = message.substr(CALL_HEAD.size(), name_end - CALL_HEAD.size());
    if (command.find('\\') != std::string_view::npos) return std::nullopt;
    return command;
}

TextResult<void> read_call_arguments(std::string& message) {
    if (const auto args = compact_arguments(message)) {
        const std::size_t start = static_cast<std::size_t>(args->data() - message.data());
        const std::size_t length = args->size();
        message.resize(start + length);
        message.erase(0, start);
        return {};
    }
    auto request = read_ipc_message(message);
    if (!request) return std::unexpected(std::move(request).error());
    message = request->args.dump();
    return {};
}

}  // namespace tolvane::shell
