#pragma once
// The one wrapper of ONNX Runtime's C API. The runtime library is opened at
// run time, once per process, from the file that TOLVANE_ONNXRUNTIME_PATH
// names, else the pinned build the set-up installed, and stays loaded.
//
// Errors: every fallible call returns an Error: the runtime's own text with
// the runtime's code, or a text of this wrapper's own without a code (when the
// library cannot be opened, "Failed to load ONNX Runtime dylib: " and the
// loader's message). Handles own what they wrap and release it on death.
// Threads: any; a Session may run on several threads at once, a Value belongs
// to one thread at a time.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct OrtAllocator;
struct OrtSession;
struct OrtSessionOptions;
struct OrtValue;

namespace tolvane::ort {

// The runtime's OrtErrorCode; Other for a code a newer runtime added.
enum class ErrorCode {
    Fail,
    InvalidArgument,
    NoSuchFile,
    NoModel,
    EngineError,
    RuntimeException,
    InvalidProtobuf,
    ModelLoaded,
    NotImplemented,
    InvalidGraph,
    EpFail,
    Other,
};

struct Error {
    std::string message;
    // None for this wrapper's own refusals.
    std::optional<ErrorCode> code;
};

template <class T>
using Expected = std::expected<T, Error>;

struct SessionOptionsDeleter {
    void operator()(OrtSessionOptions* options) const;
};
struct SessionDeleter {
    void operator()(OrtSession* session) const;
};
struct ValueDeleter {
    void operator()(OrtValue* value) const;
};

// Float16 elements travel as their IEEE 754 half-precision bit patterns.
enum class ElementType { Float, Float16, Int64, Other };

// A tensor: one over a caller's buffer (which must outlive it), one the
// runtime allocated, or a run's output.
class Value {
public:
    // Over `data`, which the value reads in place; `shape` is copied.
    static Expected<Value> tensor_over(std::span<float> data, std::span<const std::int64_t> shape);
    static Expected<Value> tensor_over(std::span<std::int64_t> data,
                                       std::span<const std::int64_t> shape);
    static Expected<Value> half_tensor_over(std::span<std::uint16_t> data,
                                            std::span<const std::int64_t> shape);
    // A zero-filled tensor the runtime owns; a zero dimension gives an empty one.
    static Expected<Value> allocate(ElementType type, std::span<const std::int64_t> shape);

    Expected<ElementType> element_type() const;
    Expected<std::vector<std::int64_t>> shape() const;
    Expected<std::size_t> element_count() const;
    // The elements, read in place; an error when the tensor holds another type.
    Expected<std::span<const float>> floats() const;
    Expected<std::span<const std::int64_t>> int64s() const;
    Expected<std::span<const std::uint16_t>> halves() const;
    // The same, writable: for tensors this program allocated.
    Expected<std::span<float>> mutable_floats();
    Expected<std::span<std::int64_t>> mutable_int64s();
    Expected<std::span<std::uint16_t>> mutable_halves();

    OrtValue* get() const { return m_value.get(); }

private:
    explicit Value(OrtValue* value) : m_value(value) {}
    static Expected<Value> allocate_with(OrtAllocator* allocator, ElementType type,
                                         std::span<const std::int64_t> shape);
    template <class T>
    Expected<std::span<T>> elements(ElementType wanted) const;
    friend class Session;
    friend class IoBinding;
    friend class SessionAllocator;

    std::unique_ptr<OrtValue, ValueDeleter> m_value;
};

// Session options: by default the runtime's graph optimisation and
// threading, and the CPU execution provider.
class SessionOptions {
public:
    static Expected<SessionOptions> create();

    Expected<void> set_intra_op_threads(int count);
    // Every run of a session made with these options is written to a
    // profile file whose name starts with `prefix`.
    Expected<void> enable_profiling(const std::filesystem::path& prefix);
    // Puts the CUDA execution provider first, configured by the provider's
    // own option keys and values; fails when the runtime cannot register it
    // (a build without CUDA, no driver).
    Expected<void> append_cuda(const std::vector<std::pair<std::string, std::string>>& options);

    OrtSessionOptions* get() const { return m_options.get(); }

private:
    explicit SessionOptions(OrtSessionOptions* options) : m_options(options) {}
    std::unique_ptr<OrtSessionOptions, SessionOptionsDeleter> m_options;
};

struct NamedInput {
    std::string_view name;
    const Value& value;
};

struct NamedOutput {
    std::string name;
    Value value;
};

class Session {
public:
    static Expected<Session> load(const std::filesystem::path& model,
                                  const SessionOptions& options);

    // The names the graph declares, in graph order.
    const std::vector<std::string>& input_names() const { return m_input_names; }
    const std::vector<std::string>& output_names() const { return m_output_names; }
    OrtSession* get() const { return m_session.get(); }

    // Runs with one input and fetches every output of the graph, in graph order.
    Expected<std::vector<NamedOutput>> run(const char* input_name, const Value& input) const;
    // Runs with named inputs and fetches every output, in graph order.
    Expected<std::vector<NamedOutput>> run(std::span<const NamedInput> inputs) const;
    // Runs with named inputs and fetches the named outputs, in the order asked.
    Expected<std::vector<NamedOutput>> run(std::span<const NamedInput> inputs,
                                           std::span<const std::string> outputs) const;

private:
    Session(OrtSession* session, std::vector<std::string> inputs, std::vector<std::string> outputs)
        : m_session(session),
          m_input_names(std::move(inputs)),
          m_output_names(std::move(outputs)) {}

    std::unique_ptr<OrtSession, SessionDeleter> m_session;
    std::vector<std::string> m_input_names;
    std::vector<std::string> m_output_names;
};

}  // namespace tolvane::ort
