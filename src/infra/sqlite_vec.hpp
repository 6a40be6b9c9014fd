#pragma once
// sqlite-vec, the vector-search extension (the `vec0` virtual table and the
// vec_* functions), loaded at run time and registered so that every SQLite
// connection opened afterwards has it.
//
// SQLite 3.40 does not hand a LIMIT to virtual tables, so a nearest-neighbour
// query states its count as a constraint:
//   SELECT rowid, distance FROM v WHERE embedding MATCH ? AND k = ? ORDER BY distance

#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::infra {

// The vec0.so of the dependency prefix the build was configured with.
std::filesystem::path default_sqlite_vec_path();

// Loads `library` and registers its entry point with sqlite3_auto_extension.
// Connections opened before the call do not get the extension. Idempotent and
// safe from any thread: after a success, a call with the same library does
// nothing; a call naming another library gives InvalidInput (one extension
// registers the module once per process). A library that cannot be loaded, or
// that lacks the entry point, gives NotFound and leaves nothing registered, so
// a later call may succeed.
Result<void> register_sqlite_vec(const std::filesystem::path& library);
Result<void> register_sqlite_vec();

}  // namespace tolvane::infra
