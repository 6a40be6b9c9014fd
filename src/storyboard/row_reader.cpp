#include "storyboard/row_reader.hpp"

#include <array>
#include <limits>

#include <fmt/format.h>

#include "infra/utf8.hpp"

namespace tolvane::storyboard {

namespace {

using sqlite::ColumnType;

std::string_view storage_class(ColumnType type) {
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

}  // namespace

std::string_view RowReader::name(int column) const {
    const auto index = static_cast<std::size_t>(column - m_first);
    return index < m_columns.size() ? m_columns[index] : std::string_view("?");
}

std::unexpected<AppError> RowReader::type_error(int column, std::string_view expected) const {
    return std::unexpected(AppError::database(
        fmt::format("invalid value in column `{}`: expected {}, found {}", name(column), expected,
                    storage_class(m_row.column_type(column)))));
}

bool RowReader::next_is_null() const {
    return m_row.is_null(m_next);
}

Result<std::string> RowReader::text() {
    const int column = m_next++;
    if (m_row.column_type(column) != ColumnType::Text) return type_error(column, "text");
    std::string value = m_row.column_text(column);
    if (!utf8::is_valid(value)) {
        return std::unexpected(
            AppError::database(fmt::format("invalid UTF-8 text in column `{}`", name(column))));
    }
    return value;
}

Result<std::optional<std::string>> RowReader::optional_text() {
    if (next_is_null()) {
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

Result<std::int32_t> RowReader::int32() {
    const int column = m_next;
    const std::int64_t value = TRY(int64());
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::unexpected(AppError::database(fmt::format(
            "value {} in column `{}` is out of range for a 32-bit integer", value, name(column))));
    }
    return static_cast<std::int32_t>(value);
}

Result<bool> RowReader::flag() {
    return TRY(int64()) != 0;
}

Result<std::optional<double>> RowReader::optional_number() {
    const int column = m_next++;
    switch (m_row.column_type(column)) {
        case ColumnType::Null:
            return std::nullopt;
        case ColumnType::Integer:
        case ColumnType::Float:
            return m_row.column_double(column);
        default:
            return type_error(column, "a number or NULL");
    }
}

std::string column_list(std::span<const std::string_view> columns, std::string_view prefix) {
    std::string out;
    for (std::string_view column : columns) {
        if (!out.empty()) out += ", ";
        out += prefix;
        out += column;
    }
    return out;
}

AppError no_rows_error() {
    return AppError::database("Query returned no rows");
}

Result<void> first_row(sqlite::Statement& statement) {
    if (TRY(statement.step()) == sqlite::Step::Done) return std::unexpected(no_rows_error());
    return {};
}

Result<std::int64_t> single_integer(sqlite::Statement& statement) {
    static constexpr std::array<std::string_view, 1> VALUE = {"value"};
    TRY(first_row(statement));
    const std::int64_t value = TRY(RowReader(statement, VALUE).int64());
    // A statement left on its row keeps its read snapshot open, and a write on
    // the same connection after another writer would then fail at once with
    // "database is locked" instead of waiting its turn.
    TRY(statement.reset());
    return value;
}

}  // namespace tolvane::storyboard
