/*
 * Wraps the loader's calls so that a library has one owner: a null handle means it was moved from
 * or left loaded for good, and is neither closed nor searched. Failures carry the loader's own
 * text, read right after the call that failed.
 */
#include "infra/dynamic_library.hpp"

#include <dlfcn.h>

#include <string>

namespace tolvane::infra {

namespace {

// dlerror's text is per thread and cleared by reading it.
std::string loader_message(const char* fallback) {
    const char* message = dlerror();
    return message ? message : fallback;
}

}  // namespace

Result<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path& library) {
    dlerror();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::unexpected(AppError::not_found(loader_message(library.c_str())));
    return DynamicLibrary(handle, library);
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        // Closes the library held so far, so symbols taken from it are dead from here on.
        if (m_handle) dlclose(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() {
    if (m_handle) dlclose(m_handle);
}

Result<void*> DynamicLibrary::symbol(const char* name) const {
    if (!m_handle)
        return std::unexpected(AppError::internal("symbol lookup on a released library"));
    // A symbol may legitimately be null; only dlerror tells a failure apart.
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address) {
        // Null without a message is a symbol whose address is null, and goes back as a success.
        if (const char* message = dlerror()) return std::unexpected(AppError::not_found(message));
    }
    return address;
}

}  // namespace tolvane::infra
