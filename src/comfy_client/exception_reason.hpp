#pragma once
// The reason of a ComfyUI execution error as the render reports it: the
// exception's message, with " (out of memory)" after it when the exception's
// type is a memory error (torch.OutOfMemoryError, torch.cuda.OutOfMemoryError,
// MemoryError) and the message does not say so itself. Recent servers word a
// card's exhaustion only as "Allocation on device", so without the type no
// reader of the text could tell that the render ran out of memory.

#include <string>

#include <nlohmann/json.hpp>

namespace tolvane::imagegen::comfy {

// `data` is the execution error's data object (or nullptr).
std::string exception_reason(std::string message, const nlohmann::json* data);

}  // namespace tolvane::imagegen::comfy
