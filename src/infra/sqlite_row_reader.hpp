#pragma once
// Reads the columns of one result row in order, refusing a value whose storage
// class does not fit the field. Every refusal is a DatabaseError, worded the
// way its store has always worded it (RefusalWording), so a bad stored value
// says where it is. Threads: the statement's.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::sqlite {

enum class RefusalWording {
    // The project store's, by position: "Invalid column type Text at index: 3"
    // (see invalid_column_type), "Invalid UTF-8 text at index: 3", "Integer
    // 4294967296 out of range at index 3".
    ByIndex,
    // The storyboard's, by name ("?" past the names given): "invalid value in
    // column `title`: expected text, found an integer", "invalid UTF-8 text in
    // column `title`", "value 4294967296 in column `count` is out of range for
    // a 32-bit integer".
    ByColumnName,
};

// A storage class as a message names it: "an integer", "a real", "text",
// "a blob", "NULL".
std::string_view storage_class_phrase(ColumnType type);

class RowReader {
public:
    // `columns` names the row's columns from `first` on, in select order; the
    // reader keeps the span, which must outlive it.
    RowReader(const Statement& row, RefusalWording wording,
              std::span<const std::string_view> columns = {}, int first = 0)
        : m_row(row), m_wording(wording), m_columns(columns), m_first(first), m_next(first) {}

    // Text in UTF-8; NULL or another storage class is refused.
    Result<std::string> text();
    // NULL gives none; otherwise as text().
    Result<std::optional<std::string>> optional_text();
    Result<std::int64_t> int64();
    // NULL gives none; otherwise as int64().
    Result<std::optional<std::int64_t>> optional_int64();
    // An integer within the 32-bit signed range.
    Result<std::int32_t> int32();
    // NULL gives none; otherwise as int32().
    Result<std::optional<std::int32_t>> optional_int32();
    // An integer; non-zero is true.
    Result<bool> flag();
    // NULL gives none; a real or an integer is read as a 64-bit float.
    Result<std::optional<double>> optional_number();
    // Whether the next column holds NULL, without moving on.
    bool next_is_null() const;

private:
    // The name given for `column`; empty past the names.
    std::string_view name(int column) const;
    std::string_view shown_name(int column) const;
    std::unexpected<AppError> type_error(int column, std::string_view expected) const;

    const Statement& m_row;
    RefusalWording m_wording;
    std::span<const std::string_view> m_columns;
    int m_first;
    int m_next;
};

// DatabaseError "Invalid column type Text at index: 3, name: field_type" (no
// ", name: …" when `name` is empty): the project store's refusal of a stored
// value of the wrong class, and of a text that names no value it knows.
AppError invalid_column_type(ColumnType found, int index, std::string_view name = {});

}  // namespace tolvane::sqlite
