#include "storyboard/row_reader.hpp"

#include <array>

namespace tolvane::storyboard {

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
    return AppError::no_rows();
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
