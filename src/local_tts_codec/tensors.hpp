#pragma once
// Between the engine's arrays and the runtime's tensors.
//
// Errors: tensor creation answers onnx_error of the runtime's failure; reading
// an output answers "failed to extract {name}: {}" (missing, or another
// element type) or "{name} reshape error: {}" (shape and data disagree), with
// the runtime's code when the runtime refused the read.
// Threads: any; a tensor over an array reads it in place, so the array must
// outlive the tensor and stay unchanged.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "local_tts_codec/nd_array.hpp"
#include "onnx_runtime/onnx_runtime.hpp"

namespace tolvane::local_tts_codec {

// Over the array's elements; an array without elements gets an empty tensor of its shape.
ort::Expected<ort::Value> f32_tensor_from_array(const FloatArray& array);
ort::Expected<ort::Value> i64_tensor_over(std::span<const std::int64_t> data,
                                          std::span<const std::int64_t> shape);

// The output at `position` itself, moved out of `outputs`.
ort::Expected<ort::Value> take_output(std::span<ort::NamedOutput> outputs, std::size_t position,
                                      std::string_view name);

ort::Expected<FloatArray> extract_f32_output(std::span<const ort::NamedOutput> outputs,
                                             std::size_t position, std::string_view name);
ort::Expected<Int64Array> extract_i64_output(std::span<const ort::NamedOutput> outputs,
                                             std::size_t position, std::string_view name);

}  // namespace tolvane::local_tts_codec
