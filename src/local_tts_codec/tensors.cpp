/*
 * Moves data between the engine's arrays and the runtime's values. Inputs with elements are
 * wrapped where they lie, the extract functions copy outputs into arrays that stand on their own,
 * and take_output hands over the runtime's value itself. Failures to create a tensor pass through
 * or_onnx_error; failures to read one get the output's name put into the message.
 */
#include "local_tts_codec/tensors.hpp"

#include <fmt/format.h>

#include "infra/result.hpp"
#include "local_tts_codec/codec_session.hpp"

namespace tolvane::local_tts_codec {
namespace {

ort::Expected<ort::Value> or_onnx_error(ort::Expected<ort::Value> value) {
    if (!value) return std::unexpected(onnx_error(value.error()));
    return value;
}

ort::Error no_output(std::string_view name, std::size_t position) {
    return {fmt::format("failed to extract {}: the model has no output {}", name, position), {}};
}

// Answers a pointer into outputs, so it is good for as long as that list stays in place.
ort::Expected<const ort::Value*> output_at(std::span<const ort::NamedOutput> outputs,
                                           std::size_t position, std::string_view name) {
    if (position >= outputs.size()) return std::unexpected(no_output(name, position));
    return &outputs[position].value;
}

ort::Error not_extracted(std::string_view name, const ort::Error& error) {
    return {fmt::format("failed to extract {}: {}", name, error.message), error.code};
}

template <class T, class Read>
ort::Expected<NdArray<T>> extract(std::span<const ort::NamedOutput> outputs, std::size_t position,
                                  std::string_view name, Read read) {
    // read fetches the elements as T; the shape is asked for separately and make_array checks that
    // the two agree, so shape [1, 3] with 4 elements is refused.
    const ort::Value* value = TRY(output_at(outputs, position, name));
    auto elements = read(*value);
    if (!elements) return std::unexpected(not_extracted(name, elements.error()));
    auto shape = value->shape();
    if (!shape) return std::unexpected(not_extracted(name, shape.error()));
    // The elements are copied so that the array can outlive outputs.
    auto array =
        make_array<T>(std::move(*shape), std::vector<T>(elements->begin(), elements->end()));
    if (!array) {
        return std::unexpected(
            ort::Error{fmt::format("{} reshape error: {}", name, array.error()), {}});
    }
    return std::move(*array);
}

}  // namespace

ort::Expected<ort::Value> f32_tensor_from_array(const FloatArray& array) {
    // An empty vector may have a null data pointer, so the runtime allocates a tensor of the shape
    // instead, such as [1, 16, 0, 64].
    if (array.data.empty())
        return or_onnx_error(ort::Value::allocate(ort::ElementType::Float, array.shape));
    // The runtime only reads its inputs.
    return or_onnx_error(ort::Value::tensor_over(
        std::span(const_cast<float*>(array.data.data()), array.data.size()), array.shape));
}

ort::Expected<ort::Value> i64_tensor_over(std::span<const std::int64_t> data,
                                          std::span<const std::int64_t> shape) {
    // tensor_over takes mutable elements, hence the cast; the runtime just reads through it when
    // the tensor is an input.
    return or_onnx_error(ort::Value::tensor_over(
        std::span(const_cast<std::int64_t*>(data.data()), data.size()), shape));
}

ort::Expected<FloatArray> extract_f32_output(std::span<const ort::NamedOutput> outputs,
                                             std::size_t position, std::string_view name) {
    return extract<float>(outputs, position, name, [](const ort::Value& v) { return v.floats(); });
}

ort::Expected<Int64Array> extract_i64_output(std::span<const ort::NamedOutput> outputs,
                                             std::size_t position, std::string_view name) {
    return extract<std::int64_t>(outputs, position, name,
                                 [](const ort::Value& v) { return v.int64s(); });
}

// Leaves a moved-from value at that position, so a position is to be taken once.
ort::Expected<ort::Value> take_output(std::span<ort::NamedOutput> outputs, std::size_t position,
                                      std::string_view name) {
    if (position >= outputs.size()) return std::unexpected(no_output(name, position));
    return std::move(outputs[position].value);
}

}  // namespace tolvane::local_tts_codec
