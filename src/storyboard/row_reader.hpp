#pragma once
// Reads the columns of one result row in order, refusing a value whose storage
// class does not fit the field. Every refusal is a DatabaseError naming the
// column, so a bad stored value says where it is.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::storyboard {

class RowReader {
public:
    // `columns` names the row's columns from `first` on, in select order; the
    // reader keeps the span, which must outlive it.
    RowReader(const sqlite::Statement& row, std::span<const std::string_view> columns,
              int first = 0)
        : m_row(row), m_columns(columns), m_first(first), m_next(first) {}

    // Text in UTF-8; NULL or another storage class is refused.
    Result<std::string> text();
    // NULL gives none; otherwise as text().
    Result<std::optional<std::string>> optional_text();
    Result<std::int64_t> int64();
    // An integer within the 32-bit signed range.
    Result<std::int32_t> int32();
    // An integer; non-zero is true.
    Result<bool> flag();
    // NULL gives none; a real or an integer is read as a 64-bit float.
    Result<std::optional<double>> optional_number();
    // Whether the next column holds NULL, without moving on.
    bool next_is_null() const;

private:
    std::string_view name(int column) const;
    std::unexpected<AppError> type_error(int column, std::string_view expected) const;

    const sqlite::Statement& m_row;
    std::span<const std::string_view> m_columns;
    int m_first;
    int m_next;
};

// "a, b, c": the select list of a table of column names.
std::string column_list(std::span<const std::string_view> columns, std::string_view prefix = {});

// DatabaseError "Query returned no rows": a read that must yield a row yielded none.
AppError no_rows_error();

// Steps to the statement's first row; "Query returned no rows" when there is none.
Result<void> first_row(sqlite::Statement& statement);

// The integer in the first column of the statement's first row (a count, a
// MAX expression); "Query returned no rows" when there is none.
Result<std::int64_t> single_integer(sqlite::Statement& statement);

}  // namespace tolvane::storyboard
