/*
 * Ties each libcurl object to the call that frees it, reached through opened_curl(); an empty
 * handle never makes that call.
 */
#pragma once
// Owning handles for libcurl's C objects; only the http/ folder includes this.

#include <memory>

#include "infra/http/curl_library.hpp"

namespace tolvane::http {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { opened_curl().easy_cleanup(handle); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* handle) const { opened_curl().multi_cleanup(handle); }
};
// Frees the whole list from its head. An easy handle given the list does not copy it, so the list
// must outlive the transfer.
struct CurlSlistDeleter {
    void operator()(curl_slist* list) const { opened_curl().slist_free_all(list); }
};
struct CurlMimeDeleter {
    void operator()(curl_mime* mime) const { opened_curl().mime_free(mime); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;
using CurlMime = std::unique_ptr<curl_mime, CurlMimeDeleter>;

}  // namespace tolvane::http
