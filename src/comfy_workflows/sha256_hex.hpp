#pragma once
// The digest the library records for a workflow's API text, so a render
// names exactly the graph it ran.

#include <string>
#include <string_view>

namespace tolvane::imagegen::comfy {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits. Never fails; any thread.
std::string sha256_hex(std::string_view bytes);

}  // namespace tolvane::imagegen::comfy
