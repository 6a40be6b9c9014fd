/*
 * Prepares a query, binds its optional parameter and steps through the rows, collecting column 0.
 */
#include "support/sql_texts.hpp"

#include <gtest/gtest.h>

namespace tolvane::testing {

std::vector<std::string> column_texts(sqlite::Connection& db, std::string_view sql,
                                      std::string_view bound) {
    std::vector<std::string> out;
    auto statement = db.prepare(sql);
    if (!statement) {
        ADD_FAILURE() << statement.error().message;
        return out;
    }
    // An empty text counts as no parameter, so ?1 is left unbound.
    if (!bound.empty()) {
        EXPECT_TRUE(statement->bind(1, bound));
    }
    while (true) {
        auto step = statement->step();
        EXPECT_TRUE(step) << step.error().message;
        // A failed step also returns the rows gathered so far.
        if (!step || *step == sqlite::Step::Done) return out;
        out.push_back(statement->column_text(0));
    }
}

}  // namespace tolvane::testing
