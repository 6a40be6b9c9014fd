#include "infra/sqlite_vec.hpp"

#include <sqlite3.h>

#include <mutex>
#include <optional>

#include "infra/dynamic_library.hpp"

#ifndef TOLVANE_SQLITE_VEC_PATH
#error "TOLVANE_SQLITE_VEC_PATH must name the vec0.so of the dependency prefix"
#endif

namespace tolvane::infra {

namespace {

std::mutex registration_mutex;
std::optional<std::filesystem::path> registered_library;

}  // namespace

std::filesystem::path default_sqlite_vec_path() {
    return TOLVANE_SQLITE_VEC_PATH;
}

Result<void> register_sqlite_vec(const std::filesystem::path& library) {
    std::lock_guard lock(registration_mutex);
    if (registered_library) {
        if (*registered_library == library) return {};
        return std::unexpected(AppError::invalid_input("sqlite-vec is already registered from " +
                                                       registered_library->string()));
    }
    DynamicLibrary loaded = TRY(DynamicLibrary::open(library));
    void* entry = TRY(loaded.symbol("sqlite3_vec_init"));
    // SQLite takes the entry point through a generic function type and calls it
    // with the connection, the error slot and its routines.
    const int rc = sqlite3_auto_extension(reinterpret_cast<void (*)()>(entry));
    if (rc != SQLITE_OK) return std::unexpected(AppError::database(sqlite3_errstr(rc)));
    // SQLite keeps the entry point for every later connection.
    std::move(loaded).keep_loaded();
    registered_library = library;
    return {};
}

Result<void> register_sqlite_vec() {
    return register_sqlite_vec(default_sqlite_vec_path());
}

}  // namespace tolvane::infra
