/*
 * Loads the ONNX Runtime library on first use and wraps its C interface in owning types that
 * report failures as Expected. One process-wide Runtime holds the function table, the environment
 * and the default allocator; a mutex guards its opening and lookup, but not the runtime calls made
 * afterwards. Factories that may come first open it explicitly and pass on a load error, while
 * later calls reach the table through api(), which counts on that having succeeded. Tensors are
 * made over caller memory or allocated, sessions run on them by name, and the detail functions at
 * the end lend the same table, check and allocator to other sources.
 */
#include "onnx_runtime/onnx_runtime.hpp"

#include <onnxruntime_c_api.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "infra/dynamic_library.hpp"
#include "infra/result.hpp"
#include "onnx_runtime/runtime_api.hpp"

namespace tolvane::ort {
namespace {

constexpr const char* LIBRARY_VARIABLE = "TOLVANE_ONNXRUNTIME_PATH";
// The pinned build the set-up installs; the variable above can point elsewhere.
constexpr const char* DEFAULT_LIBRARY = TOLVANE_ONNXRUNTIME_LIBRARY;

// Plain pointers with no destructor: nothing here is released, as the library and environment stay
// for the whole process. The allocator is the runtime's shared default one and must not be
// released by a user of it.
struct Runtime {
    const OrtApi* api = nullptr;
    OrtEnv* env = nullptr;
    OrtAllocator* allocator = nullptr;
};

// Translates the C codes so that callers need not include the runtime's header. A code without a
// case here, such as one added by a newer runtime, falls out of the switch and becomes Other.
ErrorCode error_code(OrtErrorCode code) {
    switch (code) {
        case ORT_FAIL:
            return ErrorCode::Fail;
        case ORT_INVALID_ARGUMENT:
            return ErrorCode::InvalidArgument;
        case ORT_NO_SUCHFILE:
            return ErrorCode::NoSuchFile;
        case ORT_NO_MODEL:
            return ErrorCode::NoModel;
        case ORT_ENGINE_ERROR:
            return ErrorCode::EngineError;
        case ORT_RUNTIME_EXCEPTION:
            return ErrorCode::RuntimeException;
        case ORT_INVALID_PROTOBUF:
            return ErrorCode::InvalidProtobuf;
        case ORT_MODEL_LOADED:
            return ErrorCode::ModelLoaded;
        case ORT_NOT_IMPLEMENTED:
            return ErrorCode::NotImplemented;
        case ORT_INVALID_GRAPH:
            return ErrorCode::InvalidGraph;
        case ORT_EP_FAIL:
            return ErrorCode::EpFail;
        case ORT_OK:  // the runtime makes no status for a success
            break;
    }
    return ErrorCode::Other;
}

// Consumes a status: success, or the runtime's text and code.
Expected<void> check_with(const OrtApi& runtime_api, OrtStatus* status) {
    // A null status is how the C interface reports success. Otherwise the message belongs to the
    // status, so the Error must be built before ReleaseStatus. The table is a parameter because
    // open_runtime needs this check before the shared Runtime exists.
    if (!status) return {};
    Error error{runtime_api.GetErrorMessage(status), error_code(runtime_api.GetErrorCode(status))};
    runtime_api.ReleaseStatus(status);
    return std::unexpected(std::move(error));
}

// Gives the failures of finding and loading the library one common prefix. Their code is the
// value-initialised one, since no runtime status exists yet to take a code from.
std::unexpected<Error> load_failure(std::string detail) {
    return std::unexpected(Error{"Failed to load ONNX Runtime dylib: " + std::move(detail), {}});
}

Expected<Runtime> open_runtime() {
    const char* named = std::getenv(LIBRARY_VARIABLE);
    // A variable that is set but empty counts as unset, so the default library is used.
    const std::filesystem::path path = named && *named ? named : DEFAULT_LIBRARY;
    auto library = infra::DynamicLibrary::open(path);
    if (!library) return load_failure(library.error().text());
    auto api_base = library->function<const OrtApiBase*()>("OrtGetApiBase");
    if (!api_base) return load_failure(api_base.error().text());
    const OrtApiBase* base = (*api_base)();
    Runtime runtime;
    // GetApi returns null when the library is older than the headers this was built with. The
    // version string comes from the base table, which is usable even then.
    runtime.api = base->GetApi(ORT_API_VERSION);
    if (!runtime.api) {
        return load_failure(std::string("runtime ") + base->GetVersionString() +
                            " does not serve API version " + std::to_string(ORT_API_VERSION));
    }
    // The runtime's thread pools and the environment live as long as the process.
    std::move(*library).keep_loaded();
    // These two use check_with and not check: check goes through api() to runtime(), whose mutex
    // is already held by the caller of open_runtime, so it would lock the same mutex twice.
    TRY(check_with(*runtime.api,
                   runtime.api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "tolvane", &runtime.env)));
    TRY(check_with(*runtime.api, runtime.api->GetAllocatorWithDefaultOptions(&runtime.allocator)));
    return runtime;
}

// Opened on first use; a failed open is tried again by the next caller.
Expected<const Runtime*> runtime() {
    static std::mutex lock;
    static std::optional<Runtime> opened;
    std::lock_guard guard(lock);
    // On failure TRY returns before the assignment, so opened stays empty and the next call starts
    // over. Once set it is never reset, which keeps the returned pointer valid after the lock is
    // released.
    if (!opened) opened = TRY(open_runtime());
    return &*opened;
}

// Takes the lock briefly on each call. value() assumes the open succeeded, so code that may run
// before any other runtime call must first do TRY(runtime()) and report the error itself.
const OrtApi& api() {
    return *runtime().value()->api;
}

// Takes ownership of the status; it must not be read or released afterwards.
Expected<void> check(OrtStatus* status) {
    return check_with(api(), status);
}

struct TypeInfoDeleter {
    void operator()(OrtTensorTypeAndShapeInfo* info) const {
        api().ReleaseTensorTypeAndShapeInfo(info);
    }
};
struct MemoryInfoDeleter {
    void operator()(OrtMemoryInfo* info) const { api().ReleaseMemoryInfo(info); }
};

// The description is a separate object made for each query, owned by the returned pointer and
// independent of the tensor's own lifetime handling.
Expected<std::unique_ptr<OrtTensorTypeAndShapeInfo, TypeInfoDeleter>> type_info(OrtValue* value) {
    OrtTensorTypeAndShapeInfo* info = nullptr;
    TRY(check(api().GetTensorTypeAndShape(value, &info)));
    return std::unique_ptr<OrtTensorTypeAndShapeInfo, TypeInfoDeleter>(info);
}

// Short names used in the message of a type mismatch. It covers more types than ElementType does,
// so that a model returning, say, doubles is reported as f64.
const char* type_name(ONNXTensorElementDataType type) {
    switch (type) {
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT:
            return "f32";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16:
            return "f16";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64:
            return "i64";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE:
            return "f64";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32:
            return "i32";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8:
            return "u8";
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL:
            return "bool";
        default:
            return "another element type";
    }
}

}  // namespace

// These deleters run through api(), and so need the opened runtime. unique_ptr does not call them
// for a null pointer, and a non-null handle can only have come from a runtime that opened.
void SessionOptionsDeleter::operator()(OrtSessionOptions* options) const {
    api().ReleaseSessionOptions(options);
}
void SessionDeleter::operator()(OrtSession* session) const {
    api().ReleaseSession(session);
}
void ValueDeleter::operator()(OrtValue* value) const {
    api().ReleaseValue(value);
}

namespace {

// Other has no single runtime type and maps to UNDEFINED, which is why allocate_with refuses it
// beforehand.
ONNXTensorElementDataType onnx_type(ElementType type) {
    switch (type) {
        case ElementType::Float:
            return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT;
        case ElementType::Float16:
            return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16;
        case ElementType::Int64:
            return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64;
        case ElementType::Other:
            break;
    }
    return ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
}

// The way back loses detail: int32, double, bool and the rest all become Other, so
// onnx_type(element_type_of(t)) gives t back just for the three named types.
ElementType element_type_of(ONNXTensorElementDataType type) {
    switch (type) {
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT:
            return ElementType::Float;
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16:
            return ElementType::Float16;
        case ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64:
            return ElementType::Int64;
        default:
            return ElementType::Other;
    }
}

// Makes a tensor that points at the caller's memory without copying it. The memory must stay alive
// and in place as long as the value is used, and the runtime may write to it if the tensor is an
// output. bytes is the buffer's size, which the runtime compares with what shape and type require.
Expected<OrtValue*> tensor_over_bytes(void* data, std::size_t bytes,
                                      std::span<const std::int64_t> shape, ElementType type) {
    TRY(runtime());
    OrtMemoryInfo* raw_memory = nullptr;
    TRY(check(api().CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &raw_memory)));
    // The description is needed only while the tensor is being created, so it can be released on
    // return.
    const std::unique_ptr<OrtMemoryInfo, MemoryInfoDeleter> memory(raw_memory);
    OrtValue* value = nullptr;
    TRY(check(api().CreateTensorWithDataAsOrtValue(memory.get(), data, bytes, shape.data(),
                                                   shape.size(), onnx_type(type), &value)));
    return value;
}

// Names the runtime hands out one by one, copied and given back.
template <class Count, class Name>
Expected<std::vector<std::string>> session_names(const Runtime& opened, OrtSession* session,
                                                 Count count_of, Name name_at) {
    std::size_t count = 0;
    // count_of and name_at are pointers to members of OrtApi, each member being itself a function
    // pointer. This lets one loop serve both inputs and outputs.
    TRY(check((api().*count_of)(session, &count)));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        char* name = nullptr;
        TRY(check((api().*name_at)(session, i, opened.allocator, &name)));
        // The name was allocated by the runtime with opened.allocator, so it is copied first and
        // then freed through that same allocator.
        names.emplace_back(name);
        TRY(check(api().AllocatorFree(opened.allocator, name)));
    }
    return names;
}

struct CudaOptionsDeleter {
    void operator()(OrtCUDAProviderOptionsV2* options) const {
        api().ReleaseCUDAProviderOptions(options);
    }
};

}  // namespace

// The span's size is passed on in bytes: 6 floats give 24, enough for a shape of {2, 3}. The span
// is borrowed, as in the two variants below.
Expected<Value> Value::tensor_over(std::span<float> data, std::span<const std::int64_t> shape) {
    return Value(TRY(tensor_over_bytes(data.data(), data.size_bytes(), shape, ElementType::Float)));
}

Expected<Value> Value::tensor_over(std::span<std::int64_t> data,
                                   std::span<const std::int64_t> shape) {
    return Value(TRY(tensor_over_bytes(data.data(), data.size_bytes(), shape, ElementType::Int64)));
}

// The integers are taken as half-precision bit patterns, not converted: 0x3C00 is read as 1.0.
// Values held as 32-bit floats must go through float_to_half first.
Expected<Value> Value::half_tensor_over(std::span<std::uint16_t> data,
                                        std::span<const std::int64_t> shape) {
    return Value(
        TRY(tensor_over_bytes(data.data(), data.size_bytes(), shape, ElementType::Float16)));
}

// Allocates in host memory and clears it. The clearing is the difference from allocate_with, which
// leaves the contents undefined because its allocator may hand out device memory that memset
// cannot touch.
Expected<Value> Value::allocate(ElementType type, std::span<const std::int64_t> shape) {
    const Runtime* opened = TRY(runtime());
    Value value = TRY(allocate_with(opened->allocator, type, shape));
    std::size_t count = TRY(value.element_count());
    // A shape with a zero dimension has no elements and nothing to clear, so the data pointer is
    // not asked for.
    if (count > 0) {
        void* data = nullptr;
        TRY(check(api().GetTensorMutableData(value.get(), &data)));
        // The last branch means Int64, since allocate_with has already refused Other. Zero bytes
        // are the value zero in all three types; a Float16 tensor of {2, 3} clears 6 * 2 = 12
        // bytes.
        const std::size_t width = type == ElementType::Float16 ? 2
                                  : type == ElementType::Float ? 4
                                                               : 8;
        std::memset(data, 0, count * width);
    }
    return value;
}

// The tensor owns its buffer and returns it to this allocator when released, so the allocator must
// outlive the Value.
Expected<Value> Value::allocate_with(OrtAllocator* allocator, ElementType type,
                                     std::span<const std::int64_t> shape) {
    if (type == ElementType::Other)
        return std::unexpected(Error{"no element type to allocate", {}});
    OrtValue* raw = nullptr;
    TRY(check(api().CreateTensorAsOrtValue(allocator, shape.data(), shape.size(), onnx_type(type),
                                           &raw)));
    return Value(raw);
}

Expected<ElementType> Value::element_type() const {
    const auto info = TRY(type_info(m_value.get()));
    ONNXTensorElementDataType type{};
    TRY(check(api().GetTensorElementType(info.get(), &type)));
    return element_type_of(type);
}

// Two queries are needed: the rank sizes the vector, then the dimensions fill it. A scalar has
// rank 0 and gives an empty vector.
Expected<std::vector<std::int64_t>> Value::shape() const {
    const auto info = TRY(type_info(m_value.get()));
    std::size_t rank = 0;
    TRY(check(api().GetDimensionsCount(info.get(), &rank)));
    std::vector<std::int64_t> dims(rank);
    TRY(check(api().GetDimensions(info.get(), dims.data(), rank)));
    return dims;
}

// The product of the dimensions: {2, 3} gives 6, {2, 0} gives 0, and a scalar gives 1.
Expected<std::size_t> Value::element_count() const {
    const auto info = TRY(type_info(m_value.get()));
    std::size_t count = 0;
    TRY(check(api().GetTensorShapeElementCount(info.get(), &count)));
    return count;
}

// The shared body of the typed accessors. T and wanted must describe the same type, because the
// cast at the end relies on the runtime check of wanted alone. The span points into the tensor, so
// it is valid while the Value lives, and the host can use it only if the tensor is in host memory.
template <class T>
Expected<std::span<T>> Value::elements(ElementType wanted) const {
    const auto info = TRY(type_info(m_value.get()));
    ONNXTensorElementDataType type{};
    TRY(check(api().GetTensorElementType(info.get(), &type)));
    const auto expected = onnx_type(wanted);
    // No conversion is attempted: asking a half tensor for floats fails with "the tensor holds f16
    // elements, not f32".
    if (type != expected) {
        return std::unexpected(Error{std::string("the tensor holds ") + type_name(type) +
                                         " elements, not " + type_name(expected),
                                     {}});
    }
    std::size_t count = 0;
    TRY(check(api().GetTensorShapeElementCount(info.get(), &count)));
    // An empty tensor gives an empty span, but only after the type check, so a wrong type is
    // reported even when there are no elements.
    if (count == 0) return std::span<T>();
    void* data = nullptr;
    TRY(check(api().GetTensorMutableData(m_value.get(), &data)));
    return std::span<T>(static_cast<T*>(data), count);
}

// TRY unwraps the mutable span so that it can convert to a span of const; the mutable accessors
// need no conversion and return the result as it is.
Expected<std::span<const float>> Value::floats() const {
    return TRY(elements<float>(ElementType::Float));
}
Expected<std::span<const std::int64_t>> Value::int64s() const {
    return TRY(elements<std::int64_t>(ElementType::Int64));
}
Expected<std::span<const std::uint16_t>> Value::halves() const {
    return TRY(elements<std::uint16_t>(ElementType::Float16));
}
Expected<std::span<float>> Value::mutable_floats() {
    return elements<float>(ElementType::Float);
}
Expected<std::span<std::int64_t>> Value::mutable_int64s() {
    return elements<std::int64_t>(ElementType::Int64);
}
Expected<std::span<std::uint16_t>> Value::mutable_halves() {
    return elements<std::uint16_t>(ElementType::Float16);
}

Expected<SessionOptions> SessionOptions::create() {
    // Options are made before a session, so this is often where the library is loaded and where a
    // load failure surfaces.
    TRY(runtime());
    OrtSessionOptions* options = nullptr;
    TRY(check(api().CreateSessionOptions(&options)));
    return SessionOptions(options);
}

// Options are read when a session is created, so this and the setters below have to be called
// before Session::load to affect it.
Expected<void> SessionOptions::set_intra_op_threads(int count) {
    return check(api().SetIntraOpNumThreads(m_options.get(), count));
}

Expected<void> SessionOptions::enable_profiling(const std::filesystem::path& prefix) {
    return check(api().EnableProfiling(m_options.get(), prefix.c_str()));
}

// Starts from the provider's default options and overrides the listed keys. An unknown key or a
// bad value comes back as an error from the update, before the session options are changed.
Expected<void> SessionOptions::append_cuda(
    const std::vector<std::pair<std::string, std::string>>& options) {
    OrtCUDAProviderOptionsV2* raw = nullptr;
    TRY(check(api().CreateCUDAProviderOptions(&raw)));
    const std::unique_ptr<OrtCUDAProviderOptionsV2, CudaOptionsDeleter> cuda(raw);
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : options) {
        // The pointers borrow the strings of the options argument, which outlives the update call.
        // Keys and values are parallel arrays, matched by index.
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    TRY(check(
        api().UpdateCUDAProviderOptions(cuda.get(), keys.data(), values.data(), keys.size())));
    return check(api().SessionOptionsAppendExecutionProvider_CUDA_V2(m_options.get(), cuda.get()));
}

Expected<Session> Session::load(const std::filesystem::path& model, const SessionOptions& options) {
    const Runtime* opened = TRY(runtime());
    OrtSession* raw = nullptr;
    TRY(check(api().CreateSession(opened->env, model.c_str(), options.get(), &raw)));
    // Owned at once, so that a failure while reading the names below still releases the session.
    std::unique_ptr<OrtSession, SessionDeleter> session(raw);
    auto inputs = TRY(session_names(*opened, session.get(), &OrtApi::SessionGetInputCount,
                                    &OrtApi::SessionGetInputName));
    auto outputs = TRY(session_names(*opened, session.get(), &OrtApi::SessionGetOutputCount,
                                     &OrtApi::SessionGetOutputName));
    // release() hands the pointer over to the Session, which owns it from here on. The names are
    // read once and kept, so later runs need not ask the runtime again.
    return Session(session.release(), std::move(inputs), std::move(outputs));
}

Expected<std::vector<NamedOutput>> Session::run(const char* input_name, const Value& input) const {
    const NamedInput inputs[] = {{input_name, input}};
    return run(inputs);
}

// Asks for all the model's outputs, in the order the model declares them.
Expected<std::vector<NamedOutput>> Session::run(std::span<const NamedInput> inputs) const {
    return run(inputs, m_output_names);
}

Expected<std::vector<NamedOutput>> Session::run(std::span<const NamedInput> inputs,
                                                std::span<const std::string> outputs) const {
    std::vector<std::string> input_names;
    std::vector<const OrtValue*> input_values;
    for (const NamedInput& input : inputs) {
        input_names.emplace_back(input.name);
        input_values.push_back(input.value.get());
    }
    // Pointers are taken in a second pass, once input_names has stopped growing. Taken in the
    // first loop, they could dangle: a growing vector moves its strings, and a short string keeps
    // its characters inside the object.
    std::vector<const char*> input_pointers;
    for (const std::string& name : input_names) input_pointers.push_back(name.c_str());
    std::vector<const char*> output_pointers;
    for (const std::string& name : outputs) output_pointers.push_back(name.c_str());
    // A null entry tells the runtime to allocate that output itself. The caller then owns it,
    // which is why each one is wrapped in a Value below.
    std::vector<OrtValue*> raw(outputs.size(), nullptr);
    TRY(check(api().Run(m_session.get(), nullptr, input_pointers.data(), input_values.data(),
                        input_values.size(), output_pointers.data(), output_pointers.size(),
                        raw.data())));
    std::vector<NamedOutput> fetched;
    // Results come back in the order of the requested names, so asking for {"b", "a"} gives b
    // first, whatever the model's own order.
    for (std::size_t i = 0; i < raw.size(); ++i) fetched.push_back({outputs[i], Value(raw[i])});
    return fetched;
}

namespace detail {

// Opens the runtime and drops the pointer, for callers that need just the load error before they
// use api().
Expected<void> runtime_ready() {
    TRY(runtime());
    return {};
}
const OrtApi& api() {
    // The ort:: qualifier matters: a plain api() here would find this function itself and recurse
    // without end. The same holds for check below.
    return ort::api();
}
Expected<void> check(OrtStatus* status) {
    return ort::check(status);
}
OrtAllocator* default_allocator() {
    // Borrowed and shared by the whole process. Like api(), it expects the runtime to have been
    // opened already.
    return runtime().value()->allocator;
}

}  // namespace detail

}  // namespace tolvane::ort
