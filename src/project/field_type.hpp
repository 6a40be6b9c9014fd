#pragma once
// The type of a metadata template field and of a document's field value,
// always written as its lower-case word: in the field_type columns, in
// interface arguments and in interface results.

#include <string_view>
#include <type_traits>

#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"
#include "infra/result.hpp"

namespace tolvane::project {

//  Field types supported in metadata system
enum class FieldType { String, Number, List };
BOOST_DESCRIBE_ENUM(FieldType, String, Number, List)

// "string", "number", "list"; anything else (also "String") is refused when read.
constexpr auto json_enum(std::type_identity<FieldType>) {
    return json::enumeration(json::Rename::Lower);
}

std::string_view field_type_word(FieldType type);

// Reads a stored field_type: ASCII letters are lower-cased first, so "LIST"
// reads as list. Any other text is DatabaseError "Invalid column type Text at
// index: {column}, name: field_type", failing the whole read.
Result<FieldType> field_type_from_column(std::string_view stored, int column);

}  // namespace tolvane::project
