#pragma once
// A shared library opened at run time (dlopen) and the symbols looked up in it.
// The handle closes the library when it dies; symbols taken from it must not
// outlive it. Any thread may open a library; one handle may be read by several.

#include <expected>
#include <filesystem>
#include <string>
#include <utility>

#include "infra/result.hpp"

namespace tolvane::infra {

class DynamicLibrary {
public:
    // Opens `library` and binds all of its symbols now, kept local to it. A
    // bare file name is searched on the loader's path, anything else is taken
    // as it is. A library that is missing, unreadable or whose own
    // dependencies fail to load gives NotFound with the loader's message.
    static Result<DynamicLibrary> open(const std::filesystem::path& library);

    DynamicLibrary(DynamicLibrary&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)) {}
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // The address of `name`; NotFound with the loader's message when the
    // library does not define it.
    Result<void*> symbol(const char* name) const;

    // The function `name`, typed by the caller: `library.function<OrtApiBase*()>("OrtGetApiBase")`.
    template <class Signature>
    Result<Signature*> function(const char* name) const {
        void* address = TRY(symbol(name));
        return reinterpret_cast<Signature*>(address);
    }

    // Sets `slot` to the function `name`, typed by the slot: for a table of
    // function pointers declared as `decltype(&::the_function)`.
    template <class Function>
    Result<void> bind(Function*& slot, const char* name) const {
        slot = TRY(function<Function>(name));
        return {};
    }

    // Keeps the library loaded until the process ends, for code whose function
    // pointers have been handed to a C library that keeps them.
    void keep_loaded() && { m_handle = nullptr; }

    const std::filesystem::path& path() const { return m_path; }

private:
    DynamicLibrary(void* handle, std::filesystem::path path)
        : m_handle(handle), m_path(std::move(path)) {}

    void* m_handle;
    std::filesystem::path m_path;
};

// Opens `library` for the rest of the process and fills a table of its
// functions with `bind(library)` (a Result<Table>, made of bind() calls): for
// a library opened when first used rather than when the program starts. The
// loader's words when the library or one of its functions cannot be found.
template <class Table, class Bind>
std::expected<Table, std::string> open_function_table(const std::filesystem::path& library,
                                                      Bind bind) {
    auto opened = DynamicLibrary::open(library);
    if (!opened) return std::unexpected(opened.error().message());
    Result<Table> table = bind(*opened);
    if (!table) return std::unexpected(table.error().message());
    // The functions are called for as long as the process runs.
    std::move(*opened).keep_loaded();
    return *table;
}

}  // namespace tolvane::infra
