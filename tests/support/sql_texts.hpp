#pragma once
// The first column of every row a query returns, as text, for asserting what
// a database holds. A statement that fails to prepare or step is a test
// failure.

#include <string>
#include <string_view>
#include <vector>

#include "infra/sqlite.hpp"

namespace tolvane::testing {

// `bound`, when given, is bound to ?1.
std::vector<std::string> column_texts(sqlite::Connection& db, std::string_view sql,
                                      std::string_view bound = {});

}  // namespace tolvane::testing
