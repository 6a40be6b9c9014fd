/*
 * Turns the columns of a result row into typed values, moving one cursor from left to right. Each
 * read takes the column under the cursor and checks its storage class before fetching the value,
 * since SQLite would otherwise convert it silently. The optional reads handle NULL themselves and
 * leave the rest to their strict counterparts; the 32-bit and flag reads build on the 64-bit one.
 * Callers must therefore read in select order, and a refusal comes back as a database error in the
 * wording the reader was built with.
 */
#include "infra/sqlite_row_reader.hpp"

#include <limits>

#include <fmt/format.h>

#include "infra/utf8.hpp"

namespace tolvane::sqlite {

namespace {

// As the project store names a storage class.
std::string_view class_word(ColumnType type) {
    switch (type) {
        case ColumnType::Integer:
            return "Integer";
        case ColumnType::Float:
            return "Real";
        case ColumnType::Text:
            return "Text";
        case ColumnType::Blob:
            return "Blob";
        case ColumnType::Null:
            return "Null";
    }
    // Reached only by a value outside the enumeration.
    return "Null";
}

}  // namespace

std::string_view storage_class_phrase(ColumnType type) {
    switch (type) {
        case ColumnType::Integer:
            return "an integer";
        case ColumnType::Float:
            return "a real";
        case ColumnType::Text:
            return "text";
        case ColumnType::Blob:
            return "a blob";
        case ColumnType::Null:
            return "NULL";
    }
    return "NULL";
}

AppError invalid_column_type(ColumnType found, int index, std::string_view name) {
    if (name.empty()) {
        return AppError::database(
            fmt::format("Invalid column type {} at index: {}", class_word(found), index));
    }
    return AppError::database(fmt::format("Invalid column type {} at index: {}, name: {}",
                                          class_word(found), index, name));
}

// A column before the first one gives a negative difference, which wraps to a huge index, so one
// comparison covers both ends. With a first column of 2 and three names, column 4 gets the last
// name and column 5 gets none.
std::string_view RowReader::name(int column) const {
    const auto index = static_cast<std::size_t>(column - m_first);
    return index < m_columns.size() ? m_columns[index] : std::string_view();
}

std::string_view RowReader::shown_name(int column) const {
    const std::string_view given = name(column);
    return given.empty() ? std::string_view("?") : given;
}

std::unexpected<AppError> RowReader::type_error(int column, std::string_view expected) const {
    const ColumnType found = m_row.column_type(column);
    if (m_wording == RefusalWording::ByIndex) {
        return std::unexpected(invalid_column_type(found, column, name(column)));
    }
    return std::unexpected(
        AppError::database(fmt::format("invalid value in column `{}`: expected {}, found {}",
                                       shown_name(column), expected, storage_class_phrase(found))));
}

bool RowReader::next_is_null() const {
    return m_row.is_null(m_next);
}

Result<std::string> RowReader::text() {
    // The cursor moves before the checks, so a refused column is passed too.
    const int column = m_next++;
    if (m_row.column_type(column) != ColumnType::Text) return type_error(column, "text");
    std::string value = m_row.column_text(column);
    if (utf8::is_valid(value)) return value;
    if (m_wording == RefusalWording::ByIndex) {
        return std::unexpected(
            AppError::database(fmt::format("Invalid UTF-8 text at index: {}", column)));
    }
    return std::unexpected(
        AppError::database(fmt::format("invalid UTF-8 text in column `{}`", shown_name(column))));
}

Result<std::optional<std::string>> RowReader::optional_text() {
    if (next_is_null()) {
        // Looking for NULL does not move the cursor, so it is stepped here; otherwise the next
        // read would get this column again.
        ++m_next;
        return std::nullopt;
    }
    return text();
}

Result<std::int64_t> RowReader::int64() {
    const int column = m_next++;
    if (m_row.column_type(column) != ColumnType::Integer) return type_error(column, "an integer");
    return m_row.column_int64(column);
}

Result<std::optional<std::int64_t>> RowReader::optional_int64() {
    if (next_is_null()) {
        ++m_next;
        return std::nullopt;
    }
    return int64();
}

Result<std::int32_t> RowReader::int32() {
    // Kept because int64() moves the cursor on, and the range message must name the column just
    // read.
    const int column = m_next;
    const std::int64_t value = TRY(int64());
    // 2147483647 passes; 2147483648 is refused rather than cut to fit.
    if (value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(value);
    }
    if (m_wording == RefusalWording::ByIndex) {
        return std::unexpected(
            AppError::database(fmt::format("Integer {} out of range at index {}", value, column)));
    }
    return std::unexpected(AppError::database(
        fmt::format("value {} in column `{}` is out of range for a 32-bit integer", value,
                    shown_name(column))));
}

Result<std::optional<std::int32_t>> RowReader::optional_int32() {
    if (next_is_null()) {
        ++m_next;
        return std::nullopt;
    }
    return int32();
}

Result<bool> RowReader::flag() {
    // 2 and -1 also count as true; NULL is refused by int64().
    return TRY(int64()) != 0;
}

Result<std::optional<double>> RowReader::optional_number() {
    const int column = m_next++;
    switch (m_row.column_type(column)) {
        case ColumnType::Null:
            return std::nullopt;
        // Integers above 2^53 in magnitude may be rounded when read as a double.
        case ColumnType::Integer:
        case ColumnType::Float:
            return m_row.column_double(column);
        default:
            return type_error(column, "a number or NULL");
    }
}

}  // namespace tolvane::sqlite
