#pragma once
// libcurl, opened the first time a client is made rather than when the
// program starts: it and the protocol libraries it pulls in are not needed to
// show the window. Opened and globally initialised once per process, then
// kept loaded. Only the http/ folder includes this. Threads: any.

#include <curl/curl.h>

#include <expected>
#include <string>

namespace tolvane::http {

// The libcurl functions the client calls, typed from the library's header.
struct CurlFunctions {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_mime_init) mime_init;
    decltype(&::curl_mime_addpart) mime_addpart;
    decltype(&::curl_mime_name) mime_name;
    decltype(&::curl_mime_filedata) mime_filedata;
    decltype(&::curl_mime_data) mime_data;
    decltype(&::curl_mime_filename) mime_filename;
    decltype(&::curl_mime_type) mime_type;
    decltype(&::curl_mime_free) mime_free;
};

// The initialised library's functions, or why it could not be opened or
// initialised. The first call opens it; every later call answers the same.
const std::expected<CurlFunctions, std::string>& curl();

// For code that holds a handle, which only the opened library can have made.
inline const CurlFunctions& opened_curl() {
    return *curl();
}

}  // namespace tolvane::http
