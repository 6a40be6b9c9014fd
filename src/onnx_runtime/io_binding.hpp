#pragma once
// Tensors kept where a device computes them: memory descriptions, an
// allocator of a session's device memory, and IO bindings, which run a
// session on bound inputs and leave each output in the memory it was bound
// to, so that a step's outputs can be the next step's inputs without a copy.
//
// Errors: every call returns the runtime's Error (a description of a device
// the runtime was not built for can be made; an allocator or a run on it
// fails). Threads: a binding belongs to one thread at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "onnx_runtime/onnx_runtime.hpp"

struct OrtAllocator;
struct OrtIoBinding;
struct OrtMemoryInfo;

namespace tolvane::ort {

struct MemoryInfoHandleDeleter {
    void operator()(OrtMemoryInfo* info) const;
};
struct AllocatorDeleter {
    void operator()(OrtAllocator* allocator) const;
};
struct IoBindingDeleter {
    void operator()(OrtIoBinding* binding) const;
};

// Device memory ("Cuda", "Cpu") of an ordinal, or host memory a device writes its outputs to.
enum class MemoryKind { Device, CpuOutput };

class MemoryInfo {
public:
    static Expected<MemoryInfo> create(const char* device, int ordinal, MemoryKind kind);
    OrtMemoryInfo* get() const { return m_info.get(); }

private:
    explicit MemoryInfo(OrtMemoryInfo* info) : m_info(info) {}
    std::unique_ptr<OrtMemoryInfo, MemoryInfoHandleDeleter> m_info;
};

// Allocates in the memory that `session` keeps for `memory` (contents left
// as they are: device memory is not the host's to fill); the session must outlive it.
class SessionAllocator {
public:
    static Expected<SessionAllocator> create(const Session& session, const MemoryInfo& memory);
    Expected<Value> allocate(ElementType type, std::span<const std::int64_t> shape) const;

private:
    explicit SessionAllocator(OrtAllocator* allocator) : m_allocator(allocator) {}
    std::unique_ptr<OrtAllocator, AllocatorDeleter> m_allocator;
};

// Binds by name; the bound input values must outlive the run.
class IoBinding {
public:
    static Expected<IoBinding> create(const Session& session);

    Expected<void> bind_input(const std::string& name, const Value& value);
    Expected<void> bind_output(const std::string& name, const MemoryInfo& memory);
    Expected<void> run() const;
    // The bound outputs of the last run, by name.
    Expected<std::vector<NamedOutput>> take_outputs() const;

private:
    IoBinding(OrtSession* session, OrtIoBinding* binding)
        : m_session(session), m_binding(binding) {}
    OrtSession* m_session;
    std::unique_ptr<OrtIoBinding, IoBindingDeleter> m_binding;
};

}  // namespace tolvane::ort
