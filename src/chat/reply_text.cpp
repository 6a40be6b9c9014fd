/*
 * Reads a reply out of a cloud body and renumbers citation headers, both by walking the text one
 * line at a time. The two public functions share a loop shape: take the text up to the next
 * newline, handle that piece, stop if no newline was found, else drop the piece with its newline.
 * Each line is judged by itself through a helper, and only the reply gathered so far passes from
 * one line to the next.
 */
#include "chat/reply_text.hpp"

#include <charconv>
#include <optional>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::chat {
namespace {

// The pointer reaches into `value`, so it is good only while that JSON value lives; take_line
// copies the text out before its caller drops the parsed line.
const std::string* string_member(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return nullptr;
    return found->get_ptr<const std::string*>();
}

// choices[0].message.content, when every step is there and the last is a string.
const std::string* completion_content(const nlohmann::json& value) {
    if (!value.is_object()) return nullptr;
    auto choices = value.find("choices");
    if (choices == value.end() || !choices->is_array() || choices->empty()) return nullptr;
    const nlohmann::json& first = choices->front();
    if (!first.is_object()) return nullptr;
    auto message = first.find("message");
    if (message == first.end()) return nullptr;
    return string_member(*message, "content");
}

// Events add up while whole replies replace: "Hel" and "lo" as events give "Hello", and a
// completion line after them leaves just its own content. An event whose `data` is no string
// changes nothing and isn't tried as another form.
void take_line(const nlohmann::json& value, std::string& reply) {
    const std::string* type = string_member(value, "type");
    if (type != nullptr && *type == "content") {
        if (const std::string* data = string_member(value, "data")) reply += *data;
        return;
    }
    if (const std::string* content = completion_content(value)) {
        reply = *content;
    } else if (const std::string* top = string_member(value, "content")) {
        reply = *top;
    }
}

// The renumbered line, or nullopt when the line is no source header.
std::optional<std::string> renumbered(std::string_view line, std::uint64_t offset) {
    if (line.empty() || line.front() != '[') return std::nullopt;
    std::size_t end = 1;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    // Needs at least one digit and a closing bracket: "[] [a]" and "[12" are left alone.
    if (end == 1 || end == line.size() || line[end] != ']') return std::nullopt;
    const std::string_view rest = line.substr(end + 1);
    if (rest.size() < 2 || rest[0] != ' ' || rest[1] != '[') return std::nullopt;
    std::uint64_t number = 0;
    const auto [stop, error] = std::from_chars(line.data() + 1, line.data() + end, number);
    // Digits too large for 64 bits end here, so such a line is kept as it was.
    if (error != std::errc{}) return std::nullopt;
    std::string out = "[";
    // With offset 3, "[2] [Page] text" has `end` at 2 and `rest` " [Page] text", and becomes "[5]
    // [Page] text".
    out += std::to_string(number + offset);
    out += ']';
    out += rest;
    return out;
}

}  // namespace

std::string cloud_reply_text(std::string_view body) {
    std::string reply;
    while (true) {
        const std::size_t newline = body.find('\n');
        const std::string_view piece = trim_unicode_space(body.substr(0, newline));
        if (!piece.empty()) {
            if (auto value = json::parse(piece)) take_line(*value, reply);
        }
        // Tested after the piece is handled, so a last line without a newline still counts.
        if (newline == std::string_view::npos) break;
        body.remove_prefix(newline + 1);
    }
    if (reply.empty()) return std::string(NO_REPLY_TEXT);
    return reply;
}

std::string offset_citation_numbers(std::string_view text, std::uint64_t offset) {
    std::string out;
    out.reserve(text.size());
    while (true) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        if (auto changed = renumbered(line, offset)) {
            out += *changed;
        } else {
            out += line;
        }
        if (newline == std::string_view::npos) break;
        // Written only for a newline that was found, so the text neither gains nor loses one at
        // its end.
        out += '\n';
        text.remove_prefix(newline + 1);
    }
    return out;
}

}  // namespace tolvane::chat
