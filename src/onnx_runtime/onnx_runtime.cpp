#include "onnx_runtime/onnx_runtime.hpp"

#include <onnxruntime_c_api.h>

#include <cstdlib>
#include <mutex>
#include <optional>

#include "infra/dynamic_library.hpp"

namespace tolvane::ort {
namespace {

constexpr const char* LIBRARY_VARIABLE = "TOLVANE_ONNXRUNTIME_PATH";
// The pinned build the set-up installs; the variable above can point elsewhere.
constexpr const char* DEFAULT_LIBRARY = TOLVANE_ONNXRUNTIME_LIBRARY;

struct Runtime {
    const OrtApi* api = nullptr;
    OrtEnv* env = nullptr;
    OrtAllocator* allocator = nullptr;
};

TextResult<Runtime> open_runtime() {
    const char* named = std::getenv(LIBRARY_VARIABLE);
    const std::filesystem::path path = named && *named ? named : DEFAULT_LIBRARY;
    auto library = infra::DynamicLibrary::open(path);
    if (!library) {
        return std::unexpected("Failed to load ONNX Runtime dylib: " + library.error().text());
    }
    auto api_base = library->function<const OrtApiBase*()>("OrtGetApiBase");
    if (!api_base) {
        return std::unexpected("Failed to load ONNX Runtime dylib: " + api_base.error().text());
    }
    const OrtApiBase* base = (*api_base)();
    Runtime runtime;
    runtime.api = base->GetApi(ORT_API_VERSION);
    if (!runtime.api) {
        return std::unexpected(std::string("Failed to load ONNX Runtime dylib: runtime ") +
                               base->GetVersionString() + " does not serve API version " +
                               std::to_string(ORT_API_VERSION));
    }
    // The runtime's thread pools and the environment live as long as the process.
    std::move(*library).keep_loaded();
    if (OrtStatus* status = runtime.api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "tolvane", &runtime.env)) {
        std::string message = runtime.api->GetErrorMessage(status);
        runtime.api->ReleaseStatus(status);
        return std::unexpected(std::move(message));
    }
    if (OrtStatus* status = runtime.api->GetAllocatorWithDefaultOptions(&runtime.allocator)) {
        std::string message = runtime.api->GetErrorMessage(status);
        runtime.api->ReleaseStatus(status);
        return std::unexpected(std::move(message));
    }
    return runtime;
}

// Opened on first use; a failed open is tried again by the next caller.
TextResult<const Runtime*> runtime() {
    static std::mutex lock;
    static std::optional<Runtime> opened;
    std::lock_guard guard(lock);
    if (!opened) opened = TRY(open_runtime());
    return &*opened;
}

const OrtApi& api() { return *runtime().value()->api; }

// Consumes a status: success, or the runtime's error text.
TextResult<void> check(OrtStatus* status) {
    if (!status) return {};
    std::string message = api().GetErrorMessage(status);
    api().ReleaseStatus(status);
    return std::unexpected(std::move(message));
}

struct TypeInfoDeleter {
    void operator()(OrtTensorTypeAndShapeInfo* info) const {
        api().ReleaseTensorTypeAndShapeInfo(info);
    }
};
struct MemoryInfoDeleter {
    void operator()(OrtMemoryInfo* info) const { api().ReleaseMemoryInfo(info); }
};

TextResult<std::unique_ptr<OrtTensorTypeAndShapeInfo, TypeInfoDeleter>> type_info(OrtValue* value) {
    OrtTensorTypeAndShapeInfo* info = nullptr;
    TRY(check(api().GetTensorTypeAndShape(value, &info)));
    return std::unique_ptr<OrtTensorTypeAndShapeInfo, TypeInfoDeleter>(info);
}

const char* type_name(ONNXTensorElementDataType type) {
    switch (type) {
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT: return "f32";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64: return "i64";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE: return "f64";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32: return "i32";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8: return "u8";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL: return "bool";
        default: return "another element type";
    }
}

}  // namespace

void SessionOptionsDeleter::operator()(OrtSessionOptions* options) const {
    api().ReleaseSessionOptions(options);
}
void SessionDeleter::operator()(OrtSession* session) const { api().ReleaseSession(session); }
void ValueDeleter::operator()(OrtValue* value) const { api().ReleaseValue(value); }

TextResult<Value> Value::tensor_over(std::span<float> data, std::span<const std::int64_t> shape) {
    TRY(runtime());
    OrtMemoryInfo* raw_memory = nullptr;
    TRY(check(api().CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &raw_memory)));
    const std::unique_ptr<OrtMemoryInfo, MemoryInfoDeleter> memory(raw_memory);
    OrtValue* value = nullptr;
    TRY(check(api().CreateTensorWithDataAsOrtValue(memory.get(), data.data(), data.size_bytes(),
                                                   shape.data(), shape.size(),
                                                   ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &value)));
    return Value(value);
}

TextResult<std::vector<std::int64_t>> Value::shape() const {
    const auto info = TRY(type_info(m_value.get()));
    std::size_t rank = 0;
    TRY(check(api().GetDimensionsCount(info.get(), &rank)));
    std::vector<std::int64_t> dims(rank);
    TRY(check(api().GetDimensions(info.get(), dims.data(), rank)));
    return dims;
}

TextResult<std::size_t> Value::element_count() const {
    const auto info = TRY(type_info(m_value.get()));
    std::size_t count = 0;
    TRY(check(api().GetTensorShapeElementCount(info.get(), &count)));
    return count;
}

template <class T>
TextResult<std::span<const T>> Value::elements(ElementType wanted) const {
    const auto info = TRY(type_info(m_value.get()));
    ONNXTensorElementDataType type{};
    TRY(check(api().GetTensorElementType(info.get(), &type)));
    const auto expected = wanted == ElementType::Float ? ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT
                                                       : ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64;
    if (type != expected) {
        return std::unexpected(std::string("the tensor holds ") + type_name(type) +
                               " elements, not " + type_name(expected));
    }
    std::size_t count = 0;
    TRY(check(api().GetTensorShapeElementCount(info.get(), &count)));
    void* data = nullptr;
    TRY(check(api().GetTensorMutableData(m_value.get(), &data)));
    return std::span<const T>(static_cast<const T*>(data), count);
}

TextResult<std::span<const float>> Value::floats() const {
    return elements<float>(ElementType::Float);
}
TextResult<std::span<const std::int64_t>> Value::int64s() const {
    return elements<std::int64_t>(ElementType::Int64);
}

TextResult<SessionOptions> SessionOptions::create() {
    TRY(runtime());
    OrtSessionOptions* options = nullptr;
    TRY(check(api().CreateSessionOptions(&options)));
    return SessionOptions(options);
}

TextResult<Session> Session::load(const std::filesystem::path& model, const SessionOptions& options) {
    const Runtime* opened = TRY(runtime());
    OrtSession* raw = nullptr;
    TRY(check(api().CreateSession(opened->env, model.c_str(), options.get(), &raw)));
    std::unique_ptr<OrtSession, SessionDeleter> session(raw);
    std::size_t count = 0;
    TRY(check(api().SessionGetOutputCount(session.get(), &count)));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        char* name = nullptr;
        TRY(check(api().SessionGetOutputName(session.get(), i, opened->allocator, &name)));
        names.emplace_back(name);
        TRY(check(api().AllocatorFree(opened->allocator, name)));
    }
    return Session(session.release(), std::move(names));
}

TextResult<std::vector<NamedOutput>> Session::run(const char* input_name, const Value& input) const {
    std::vector<const char*> names;
    for (const std::string& name : m_output_names) names.push_back(name.c_str());
    std::vector<OrtValue*> raw(names.size(), nullptr);
    const OrtValue* inputs[] = {input.get()};
    TRY(check(api().Run(m_session.get(), nullptr, &input_name, inputs, 1, names.data(),
                        names.size(), raw.data())));
    std::vector<NamedOutput> outputs;
    for (std::size_t i = 0; i < raw.size(); ++i) outputs.push_back({m_output_names[i], Value(raw[i])});
    return outputs;
}

}  // namespace tolvane::ort
