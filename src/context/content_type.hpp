#pragma once
// The content type an embedded file is served with: from the bytes' signature
// where one is known (both web-font formats as "application/font-woff"), else
// from the extension of its name, else "application/octet-stream".

#include <string_view>

namespace tolvane::context {

std::string_view content_type_for(std::string_view name, std::string_view body);

}  // namespace tolvane::context
