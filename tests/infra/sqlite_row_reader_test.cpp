/*
 * Checks what RowReader returns or refuses for SQLite values of each storage class, in both
 * refusal wordings. A table row gives an SQL literal and a Read; Row selects the literal on its
 * own in-memory database, read() calls the matching typed method, and outcome() turns value or
 * refusal into one string to compare. The second test uses a wider row to check how a reader moves
 * through columns and which column a refusal names.
 */
#include "infra/sqlite_row_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include <fmt/format.h>

namespace tolvane::sqlite {
namespace {

// Lets a table row choose one of the reader's typed methods at run time; read() holds the mapping,
// so a new enumerator needs a case there.
enum class Read { Text, OptionalText, Int64, Int32, OptionalInt32, Flag, OptionalNumber };

template <class T>
std::string shown(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else {
        return fmt::format("{}", value);
    }
}

// Only the empty optional is handled here; a held value goes to the plain overload, so an optional
// 7 and a plain 7 both show as "7".
template <class T>
std::string shown(const std::optional<T>& value) {
    return value ? shown(*value) : "none";
}

// The value read, as text, or the refusal's display text.
template <class T>
std::string outcome(const Result<T>& result) {
    // Value and refusal share one string, so a single comparison covers both. A read that wrongly
    // succeeds fails the test by showing its value where the refusal's text was expected.
    return result ? shown(*result) : result.error().display();
}

// Each call reads the reader's next column and moves it on, also when the read is refused.
std::string read(RowReader& reader, Read what) {
    switch (what) {
        case Read::Text:
            return outcome(reader.text());
        case Read::OptionalText:
            return outcome(reader.optional_text());
        case Read::Int64:
            return outcome(reader.int64());
        case Read::Int32:
            return outcome(reader.int32());
        case Read::OptionalInt32:
            return outcome(reader.optional_int32());
        case Read::Flag:
            return outcome(reader.flag());
        case Read::OptionalNumber:
            return outcome(reader.optional_number());
    }
    // Reached only for a value outside the enumeration. With no default in the switch, a compiler
    // can still warn about an enumerator that has no case.
    return "unknown read";
}

// One row selected from literals on an in-memory database.
class Row {
public:
    // The list goes into the SQL unquoted, so each literal keeps its own storage class: 42 is an
    // integer, '42' is text and X'61' is a blob.
    explicit Row(const std::string& select_list)
        : m_db(Connection::open(":memory:").value()),
          m_statement(m_db.prepare("SELECT " + select_list).value()) {
        // Stepping here leaves the statement on its only row, which is where the readers expect
        // it; they are never told to step.
        EXPECT_EQ(m_statement.step(), Step::Row) << select_list;
    }
    const Statement& statement() const { return m_statement; }

private:
    // The order of these two members matters: the statement is prepared from the connection, so it
    // must be initialised after it and destroyed before it.
    Connection m_db;
    Statement m_statement;
};

constexpr std::array<std::string_view, 1> TITLE = {"title"};

struct Case {
    const char* value;  // an SQL literal
    Read read;
    // What both wordings read, or for a refusal the text of each.
    const char* by_index;
    const char* by_column_name = nullptr;  // as by_index when left out
};

TEST(SqliteRowReader, ReadsEachTypeAndRefusesInEitherWording) {
    // The integer rows sit on the edges: 2147483647 is the largest 32-bit value and passes, while
    // 2147483648 is refused. 4294967296 is 2 to the power 32, whose low 32 bits are all zero, so a
    // reader that cut it down would return 0, or false for a flag. 7.0 is refused as an integer
    // although it is whole, and the CAST row makes a text value out of a byte that is not valid
    // UTF-8.
    const Case cases[] = {
        {"'abc'", Read::Text, "abc"},
        {"''", Read::Text, ""},
        {"NULL", Read::Text, "Database error: Invalid column type Null at index: 0",
         "Database error: invalid value in column `title`: expected text, found NULL"},
        {"42", Read::Text, "Database error: Invalid column type Integer at index: 0",
         "Database error: invalid value in column `title`: expected text, found an integer"},
        {"X'61'", Read::Text, "Database error: Invalid column type Blob at index: 0",
         "Database error: invalid value in column `title`: expected text, found a blob"},
        {"CAST(X'ff' AS TEXT)", Read::Text, "Database error: Invalid UTF-8 text at index: 0",
         "Database error: invalid UTF-8 text in column `title`"},

        {"NULL", Read::OptionalText, "none"},
        {"'abc'", Read::OptionalText, "abc"},
        {"1.5", Read::OptionalText, "Database error: Invalid column type Real at index: 0",
         "Database error: invalid value in column `title`: expected text, found a real"},

        {"42", Read::Int64, "42"},
        {"-9223372036854775808", Read::Int64, "-9223372036854775808"},
        {"'42'", Read::Int64, "Database error: Invalid column type Text at index: 0",
         "Database error: invalid value in column `title`: expected an integer, found text"},
        {"NULL", Read::Int64, "Database error: Invalid column type Null at index: 0",
         "Database error: invalid value in column `title`: expected an integer, found NULL"},

        {"2147483647", Read::Int32, "2147483647"},
        {"-2147483648", Read::Int32, "-2147483648"},
        {"2147483648", Read::Int32, "Database error: Integer 2147483648 out of range at index 0",
         "Database error: value 2147483648 in column `title` is out of range for a 32-bit "
         "integer"},
        {"-2147483649", Read::Int32, "Database error: Integer -2147483649 out of range at index 0",
         "Database error: value -2147483649 in column `title` is out of range for a 32-bit "
         "integer"},
        {"7.0", Read::Int32, "Database error: Invalid column type Real at index: 0",
         "Database error: invalid value in column `title`: expected an integer, found a real"},

        {"NULL", Read::OptionalInt32, "none"},
        {"7", Read::OptionalInt32, "7"},
        {"4294967296", Read::OptionalInt32,
         "Database error: Integer 4294967296 out of range at index 0",
         "Database error: value 4294967296 in column `title` is out of range for a 32-bit "
         "integer"},

        {"0", Read::Flag, "false"},
        {"2", Read::Flag, "true"},
        {"4294967296", Read::Flag, "true"},  // a flag is any integer, not only a 32-bit one
        {"'yes'", Read::Flag, "Database error: Invalid column type Text at index: 0",
         "Database error: invalid value in column `title`: expected an integer, found text"},

        {"NULL", Read::OptionalNumber, "none"},
        {"3", Read::OptionalNumber, "3"},
        {"2.5", Read::OptionalNumber, "2.5"},
        {"'2.5'", Read::OptionalNumber, "Database error: Invalid column type Text at index: 0",
         "Database error: invalid value in column `title`: expected a number or NULL, found "
         "text"},
    };
    for (const Case& c : cases) {
        const Row row(c.value);
        // Both readers share one row. Reading a column does not use it up, and each reader keeps
        // its own position, so the second starts at column 0 again.
        RowReader by_index(row.statement(), RefusalWording::ByIndex);
        RowReader by_name(row.statement(), RefusalWording::ByColumnName, TITLE);
        EXPECT_EQ(read(by_index, c.read), c.by_index) << c.value;
        EXPECT_EQ(read(by_name, c.read), c.by_column_name ? c.by_column_name : c.by_index)
            << c.value;
    }
}

// Columns are read in order from `first`; a refusal names the column's
// position in the row and its name from the names given, which start at `first`.
TEST(SqliteRowReader, RefusalsTellWhichColumn) {
    constexpr std::array<std::string_view, 2> NAMES = {"id", "value_text"};
    const struct {
        RefusalWording wording;
        // May be shorter than the columns read, or empty; the cases cover both.
        std::span<const std::string_view> names;
        const char* second;  // the refusal of the NULL in the row's column 2
        const char* third;   // and of the one in column 3
    } cases[] = {
        {RefusalWording::ByIndex,
         {},
         "Database error: Invalid column type Null at index: 2",
         "Database error: Invalid column type Null at index: 3"},
        {RefusalWording::ByIndex, NAMES,
         "Database error: Invalid column type Null at index: 2, name: value_text",
         "Database error: Invalid column type Null at index: 3"},
        {RefusalWording::ByColumnName, NAMES,
         "Database error: invalid value in column `value_text`: expected text, found NULL",
         "Database error: invalid value in column `?`: expected text, found NULL"},
    };
    // The readers below start at column 1, so NAMES[0], "id", belongs to 'p1' and NAMES[1],
    // "value_text", to the NULL in column 2. Column 3 lies past the names: the index wording then
    // gives no name and the column wording shows `?`.
    const Row row("'skipped', 'p1', NULL, NULL");
    for (const auto& c : cases) {
        RowReader reader(row.statement(), c.wording, c.names, 1);
        EXPECT_EQ(read(reader, Read::Text), "p1");
        // Looking does not move the reader: the read after it is still refused for column 2.
        EXPECT_TRUE(reader.next_is_null());
        EXPECT_EQ(read(reader, Read::Text), c.second);
        EXPECT_EQ(read(reader, Read::Text), c.third);
    }
}

}  // namespace
}  // namespace tolvane::sqlite
