/*
 * Turns field types into their stored words and back, with field_type_word as the one list of
 * words that the reading direction compares against.
 */
#include "project/field_type.hpp"

#include <string>

#include "infra/sqlite_row_reader.hpp"

namespace tolvane::project {

std::string_view field_type_word(FieldType type) {
    switch (type) {
        case FieldType::String:
            return "string";
        case FieldType::Number:
            return "number";
        case FieldType::List:
            return "list";
    }
    // Reached only by a value that is no enumerator.
    return "string";
}

Result<FieldType> field_type_from_column(std::string_view stored, int column) {
    std::string lower(stored);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // A new enumerator has to be added here too, or its stored word is refused.
    for (const FieldType type : {FieldType::String, FieldType::Number, FieldType::List}) {
        if (lower == field_type_word(type)) return type;
    }
    return std::unexpected(
        sqlite::invalid_column_type(sqlite::ColumnType::Text, column, "field_type"));
}

}  // namespace tolvane::project
