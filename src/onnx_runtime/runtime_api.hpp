#pragma once
// Inside this module only: the opened runtime's API table for the wrapper's
// other files. Call runtime_ready() first; api() assumes the runtime is open.

#include <onnxruntime_c_api.h>

#include "onnx_runtime/onnx_runtime.hpp"

namespace tolvane::ort::detail {

Expected<void> runtime_ready();
const OrtApi& api();
// Consumes a status: success, or the runtime's error with its code.
Expected<void> check(OrtStatus* status);
// The runtime's default CPU allocator, for names and values it hands out.
OrtAllocator* default_allocator();

}  // namespace tolvane::ort::detail
