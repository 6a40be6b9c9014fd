/*
 * Looks up details of a received response: the status as text, and headers by name without regard
 * to case.
 */
#include "infra/http/http_response.hpp"

#include <strings.h>

#include "infra/http/status_text.hpp"

namespace tolvane::http {

std::string Response::status_text() const {
    return http::status_text(status);
}

std::optional<std::string_view> Response::header(std::string_view name) const {
    for (const Header& header : headers) {
        if (header.name.size() == name.size() &&
            ::strncasecmp(header.name.data(), name.data(), name.size()) == 0) {
            // The view points into this response's header list, so it is valid only while the
            // response lives and its headers are unchanged.
            return header.value;
        }
    }
    return std::nullopt;
}

}  // namespace tolvane::http
