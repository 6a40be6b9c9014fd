#pragma once
// A record written as the text of its generic value, without building that
// value: for answers that carry records in the generic form (object keys in
// ascending byte order) and are large enough for the value's cost to show.

#include <string>

#include "infra/json/codec.hpp"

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

}  // namespace tolvane::json
