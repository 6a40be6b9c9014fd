#pragma once
// A record written as the text of its generic value, without building that
// value: for answers that carry records in the generic form (object keys in
// ascending byte order) and are large enough for the value's cost to show.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "infra/json/codec.hpp"
#include "infra/json/written_text.hpp"

namespace tolvane::json {

namespace detail {

std::string encode_generic_text(WriteFn fn, const void* context);

}  // namespace detail

// The text write_compact(to_value(value)) gives: compact, object keys in
// ascending byte order, 32-bit floats as the doubles to_value makes of them.
// Any thread.
template <class T>
std::string to_generic_text(const T& value) {
    return detail::encode_generic_text(&detail::write_from<T>, &value);
}

// to_generic_text of the T in `text` when `text` is exactly what to_text
// writes of some T, laid out anew without reading the value; nullopt for any
// other text, and for every text of a T with a member of a type this does not
// follow (see detail::Recognised). Any thread.
template <class T>
std::optional<std::string> written_text_as_generic(std::string_view text) {
    if constexpr (detail::Recognised<T>::value) {
        std::string out;
        out.reserve(text.size());
        detail::WrittenText written(text, out);
        if (detail::copy_written<T>(written, true) && written.finished()) return out;
    }
    return std::nullopt;
}

// to_generic_text of from_text<T>(text), or from_text's error: text that
// another process wrote with to_text is laid out anew, any other is read and
// written. Any thread.
template <class T>
std::expected<std::string, JsonError> generic_text_from_text(std::string_view text) {
    if (std::optional<std::string> laid_out = written_text_as_generic<T>(text)) {
        return std::move(*laid_out);
    }
    auto read = from_text<T>(text);
    if (!read) return std::unexpected(std::move(read).error());
    return to_generic_text(*read);
}

}  // namespace tolvane::json
