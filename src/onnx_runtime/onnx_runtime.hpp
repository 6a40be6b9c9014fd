#pragma once
// The one wrapper of ONNX Runtime's C API. The runtime library is opened at
// run time, once per process, from the file that TOLVANE_ONNXRUNTIME_PATH
// names, else the pinned build the set-up installed, and stays loaded.
//
// Errors: every fallible call returns the runtime's own error text (or, when
// the library cannot be opened, "Failed to load ONNX Runtime dylib: " and the
// loader's message). Handles own what they wrap and release it on death.
// Threads: any; a Session may run on several threads at once, a Value belongs
// to one thread at a time.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/result.hpp"

struct OrtSession;
struct OrtSessionOptions;
struct OrtValue;

namespace tolvane::ort {

struct SessionOptionsDeleter {
    void operator()(OrtSessionOptions* options) const;
};
struct SessionDeleter {
    void operator()(OrtSession* session) const;
};
struct ValueDeleter {
    void operator()(OrtValue* value) const;
};

enum class ElementType { Float, Int64, Other };

// A tensor: one over a caller's buffer (which must outlive it), or a run's output.
class Value {
public:
    // Over `data`, which the value reads in place; `shape` is copied.
    static TextResult<Value> tensor_over(std::span<float> data, std::span<const std::int64_t> shape);

    TextResult<std::vector<std::int64_t>> shape() const;
    TextResult<std::size_t> element_count() const;
    // The elements, read in place; an error when the tensor holds another type.
    TextResult<std::span<const float>> floats() const;
    TextResult<std::span<const std::int64_t>> int64s() const;

    OrtValue* get() const { return m_value.get(); }

private:
    explicit Value(OrtValue* value) : m_value(value) {}
    template <class T>
    TextResult<std::span<const T>> elements(ElementType wanted) const;
    friend class Session;

    std::unique_ptr<OrtValue, ValueDeleter> m_value;
};

// Session options with nothing set: default graph optimisation and threading,
// the CPU execution provider.
class SessionOptions {
public:
    static TextResult<SessionOptions> create();
    OrtSessionOptions* get() const { return m_options.get(); }

private:
    explicit SessionOptions(OrtSessionOptions* options) : m_options(options) {}
    std::unique_ptr<OrtSessionOptions, SessionOptionsDeleter> m_options;
};

struct NamedOutput {
    std::string name;
    Value value;
};

class Session {
public:
    static TextResult<Session> load(const std::filesystem::path& model, const SessionOptions& options);

    // Runs with one input and fetches every output of the graph, in graph order.
    TextResult<std::vector<NamedOutput>> run(const char* input_name, const Value& input) const;

private:
    Session(OrtSession* session, std::vector<std::string> outputs)
        : m_session(session), m_output_names(std::move(outputs)) {}

    std::unique_ptr<OrtSession, SessionDeleter> m_session;
    std::vector<std::string> m_output_names;
};

}  // namespace tolvane::ort
