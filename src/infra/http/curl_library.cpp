/*
 * Loads libcurl at run time and fills the table of function pointers that the HTTP client calls
 * through. The first use of curl() opens the library, binds the symbols and runs the global
 * initialisation; the outcome, table or error text, is then kept for the life of the process.
 */
#include "infra/http/curl_library.hpp"

#include <fmt/format.h>

#include "infra/dynamic_library.hpp"
#include "infra/result.hpp"

namespace tolvane::http {
namespace {

// TRY leaves with the error of the first symbol that does not bind, so a caller gets a complete
// table or none. A function added to CurlFunctions needs a line here too, or its pointer stays
// null.
Result<CurlFunctions> bind_all(const infra::DynamicLibrary& library) {
    CurlFunctions f{};
    TRY(library.bind(f.global_init, "curl_global_init"));
    TRY(library.bind(f.easy_init, "curl_easy_init"));
    TRY(library.bind(f.easy_setopt, "curl_easy_setopt"));
    TRY(library.bind(f.easy_perform, "curl_easy_perform"));
    TRY(library.bind(f.easy_getinfo, "curl_easy_getinfo"));
    TRY(library.bind(f.easy_strerror, "curl_easy_strerror"));
    TRY(library.bind(f.easy_cleanup, "curl_easy_cleanup"));
    TRY(library.bind(f.multi_init, "curl_multi_init"));
    TRY(library.bind(f.multi_add_handle, "curl_multi_add_handle"));
    TRY(library.bind(f.multi_perform, "curl_multi_perform"));
    TRY(library.bind(f.multi_poll, "curl_multi_poll"));
    TRY(library.bind(f.multi_info_read, "curl_multi_info_read"));
    TRY(library.bind(f.multi_remove_handle, "curl_multi_remove_handle"));
    TRY(library.bind(f.multi_cleanup, "curl_multi_cleanup"));
    TRY(library.bind(f.slist_append, "curl_slist_append"));
    TRY(library.bind(f.slist_free_all, "curl_slist_free_all"));
    TRY(library.bind(f.mime_init, "curl_mime_init"));
    TRY(library.bind(f.mime_addpart, "curl_mime_addpart"));
    TRY(library.bind(f.mime_name, "curl_mime_name"));
    TRY(library.bind(f.mime_filedata, "curl_mime_filedata"));
    TRY(library.bind(f.mime_data, "curl_mime_data"));
    TRY(library.bind(f.mime_filename, "curl_mime_filename"));
    TRY(library.bind(f.mime_type, "curl_mime_type"));
    TRY(library.bind(f.mime_free, "curl_mime_free"));
    return f;
}

std::expected<CurlFunctions, std::string> open_and_initialise() {
    auto functions = infra::open_function_table<CurlFunctions>(TOLVANE_CURL_LIBRARY, bind_all);
    if (!functions) return functions;
    // easy_strerror only maps a code to text, so it can be called although initialisation failed.
    if (const CURLcode code = functions->global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        return std::unexpected(
            fmt::format("libcurl could not be initialised: {}", functions->easy_strerror(code)));
    }
    return *functions;
}

}  // namespace

const std::expected<CurlFunctions, std::string>& curl() {
    // A local static is initialised once even when threads race here, which keeps global_init to
    // one call. A failure is kept too: later calls return the same error without trying again.
    static const std::expected<CurlFunctions, std::string> opened = open_and_initialise();
    return opened;
}

}  // namespace tolvane::http
