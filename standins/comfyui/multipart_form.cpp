/*
 * Turns a multipart/form-data body into fields that can be looked up by name. parse_multipart
 * takes the boundary from the content type, cuts the body at each delimiter and hands the bytes
 * between to read_part, which splits head from content. Fields keep the order of the body, and one
 * malformed part fails the whole form.
 */
#include "comfyui/multipart_form.hpp"

#include <algorithm>
#include <cctype>

namespace tolvane::standins::comfyui {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, so each byte is passed as an unsigned char.
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The value of `key=` among the ";"-separated parameters of a header value,
// quotes removed.
std::optional<std::string> parameter(std::string_view value, std::string_view key) {
    // An item without an equals sign, such as the leading form-data, is skipped. Only the item's
    // key is lowered, so callers pass theirs in lower case, and the value keeps its own case,
    // which a boundary needs.
    while (!value.empty()) {
        const std::size_t end = value.find(';');
        std::string_view item = trimmed(value.substr(0, end));
        // On the last item end is npos, and end + 1 would wrap to 0 and leave the loop stuck
        // there.
        value.remove_prefix(end == std::string_view::npos ? value.size() : end + 1);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos || lower(trimmed(item.substr(0, equals))) != key) {
            continue;
        }
        std::string_view found = trimmed(item.substr(equals + 1));
        if (found.size() >= 2 && found.front() == '"' && found.back() == '"') {
            found = found.substr(1, found.size() - 2);
        }
        return std::string(found);
    }
    return std::nullopt;
}

TextResult<FormField> read_part(std::string_view part) {
    const std::size_t head_end = part.find("\r\n\r\n");
    if (head_end == std::string_view::npos) return std::unexpected("a form part has no head");
    FormField field;
    std::string_view head = part.substr(0, head_end);
    while (!head.empty()) {
        const std::size_t end = head.find("\r\n");
        std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = lower(trimmed(line.substr(0, colon)));
        std::string_view value = trimmed(line.substr(colon + 1));
        if (name == "content-disposition") {
            field.name = parameter(value, "name").value_or("");
            // An empty filename="" still counts as set; only a part without the parameter leaves
            // it unset.
            field.filename = parameter(value, "filename");
        } else if (name == "content-type") {
            field.content_type = std::string(value);
        }
    }
    // The first blank line ends the head, so later ones stay in the content.
    field.bytes = std::string(part.substr(head_end + 4));
    return field;
}

}  // namespace

const FormField* MultipartForm::find(std::string_view name) const {
    // The pointer leads into fields and holds only until that vector changes.
    auto found = std::ranges::find(fields, name, &FormField::name);
    return found == fields.end() ? nullptr : &*found;
}

TextResult<MultipartForm> parse_multipart(std::string_view content_type, std::string_view body) {
    if (!lower(content_type).starts_with("multipart/form-data")) {
        return std::unexpected("the body is not multipart/form-data");
    }
    auto boundary = parameter(content_type, "boundary");
    if (!boundary || boundary->empty())
        return std::unexpected("the content type names no boundary");
    const std::string delimiter = "--" + *boundary;
    std::size_t at = body.find(delimiter);
    if (at == std::string_view::npos) return std::unexpected("the body holds no form part");

    MultipartForm form;
    // Each pass starts with at on a delimiter. With boundary X and the body --X, CRLF, part, CRLF,
    // --X--, it goes from 0 to 3, past the CRLF to 5, and then to the second --X.
    for (;;) {
        at += delimiter.size();
        if (body.substr(at, 2) == "--") return form;  // the closing delimiter
        if (body.substr(at, 2) != "\r\n") return std::unexpected("a form part is malformed");
        at += 2;
        const std::size_t next = body.find("\r\n" + delimiter, at);
        if (next == std::string_view::npos) return std::unexpected("the form is cut short");
        form.fields.push_back(TRY(read_part(body.substr(at, next - at))));
        at = next + 2;
    }
}

}  // namespace tolvane::standins::comfyui
