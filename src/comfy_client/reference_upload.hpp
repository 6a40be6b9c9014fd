#pragma once
// Reference pictures and keyframes on the server's input folder, stored
// under names derived from their bytes, so a picture the server already
// holds is found by name (GET /view probe) and not sent again.
//
// upload_reference errors: "Reference upload to ComfyUI failed: {error}"
// (transport, the 180-second upload limit included; the kind and record of
// the server's transport failure), "ComfyUI rejected the
// reference upload ({status}): {body}" with the body quoted up to 4 KiB,
// "ComfyUI returned an unreadable upload response: {reason}". A failed probe
// only leads to the upload. Threads: any; blocking.

#include <string>
#include <string_view>

#include "comfy_client/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

// "tol_" + the first 16 lower-case hex digits of the bytes' SHA-256 + ".png".
std::string reference_upload_name(std::string_view png_bytes);

// The name the server stores the picture under: its answer's "name" when
// that is a string, else `name`.
KindedResult<std::string> upload_reference(const ComfyServer& server, std::string_view name,
                                           std::string_view png_bytes);

// `text` form-encoded for a query: letters, digits and "*-._" kept, a blank
// as "+", every other byte as %XX.
std::string form_encode(std::string_view text);

}  // namespace tolvane::imagegen::comfy
