#pragma once
// The storyboard's row reading: the shared row reader with refusals that name
// the column ("invalid value in column `title`: expected text, found an
// integer"), and the query helpers around it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "infra/sqlite_row_reader.hpp"

namespace tolvane::storyboard {

class RowReader : public sqlite::RowReader {
public:
    // `columns` names the row's columns from `first` on, in select order; the
    // reader keeps the span, which must outlive it.
    RowReader(const sqlite::Statement& row, std::span<const std::string_view> columns,
              int first = 0)
        : sqlite::RowReader(row, sqlite::RefusalWording::ByColumnName, columns, first) {}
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

// Every row the statement yields, in order, each read by `decode` (a row
// reader such as shot_from_row); a failed step or read ends it with its error.
template <class Decode,
          class Row = typename std::invoke_result_t<Decode&, sqlite::Statement&>::value_type>
Result<std::vector<Row>> collect_rows(sqlite::Statement& statement, Decode decode) {
    std::vector<Row> rows;
    while (TRY(statement.step()) == sqlite::Step::Row) rows.push_back(TRY(decode(statement)));
    return rows;
}

}  // namespace tolvane::storyboard
