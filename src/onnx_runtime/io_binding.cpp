/*
 * Wraps the runtime's memory descriptions, device allocators and bindings in owning handles, and
 * turns each returned status into an Expected through the shared check. A caller describes a
 * memory, binds inputs and outputs by name, runs, then collects the outputs as owned values.
 * Creating a memory description opens the runtime if needed; the other factories take a Session,
 * whose loading has already done so.
 */
#include "onnx_runtime/io_binding.hpp"

#include "infra/result.hpp"
#include "onnx_runtime/runtime_api.hpp"

namespace tolvane::ort {

using detail::api;
using detail::check;

void MemoryInfoHandleDeleter::operator()(OrtMemoryInfo* info) const {
    api().ReleaseMemoryInfo(info);
}
void AllocatorDeleter::operator()(OrtAllocator* allocator) const {
    api().ReleaseAllocator(allocator);
}
void IoBindingDeleter::operator()(OrtIoBinding* binding) const {
    api().ReleaseIoBinding(binding);
}

Expected<MemoryInfo> MemoryInfo::create(const char* device, int ordinal, MemoryKind kind) {
    // This can be the first call into the runtime, and api() needs a runtime that has opened.
    TRY(detail::runtime_ready());
    OrtMemoryInfo* info = nullptr;
    TRY(check(api().CreateMemoryInfo(
        device, OrtDeviceAllocator, ordinal,
        kind == MemoryKind::Device ? OrtMemTypeDefault : OrtMemTypeCPUOutput, &info)));
    return MemoryInfo(info);
}

Expected<SessionAllocator> SessionAllocator::create(const Session& session,
                                                    const MemoryInfo& memory) {
    OrtAllocator* allocator = nullptr;
    TRY(check(api().CreateAllocator(session.get(), memory.get(), &allocator)));
    return SessionAllocator(allocator);
}

Expected<Value> SessionAllocator::allocate(ElementType type,
                                           std::span<const std::int64_t> shape) const {
    return Value::allocate_with(m_allocator.get(), type, shape);
}

Expected<IoBinding> IoBinding::create(const Session& session) {
    OrtIoBinding* binding = nullptr;
    TRY(check(api().CreateIoBinding(session.get(), &binding)));
    // The session pointer is borrowed, so the Session must outlive the binding.
    return IoBinding(session.get(), binding);
}

Expected<void> IoBinding::bind_input(const std::string& name, const Value& value) {
    return check(api().BindInput(m_binding.get(), name.c_str(), value.get()));
}

Expected<void> IoBinding::bind_output(const std::string& name, const MemoryInfo& memory) {
    return check(api().BindOutputToDevice(m_binding.get(), name.c_str(), memory.get()));
}

Expected<void> IoBinding::run() const {
    return check(api().RunWithBinding(m_session, nullptr, m_binding.get()));
}

Expected<std::vector<NamedOutput>> IoBinding::take_outputs() const {
    OrtAllocator* allocator = detail::default_allocator();
    char* names = nullptr;
    std::size_t* lengths = nullptr;
    std::size_t count = 0;
    TRY(check(api().GetBoundOutputNames(m_binding.get(), allocator, &names, &lengths, &count)));
    std::vector<std::string> owned_names;
    // The names arrive in one buffer without terminators, so the lengths alone split it. Lengths 2
    // and 3 give names at offsets 0 and 2; offset is advanced before i, while lengths[i] is still
    // the current name's.
    for (std::size_t i = 0, offset = 0; i < count; offset += lengths[i], ++i) {
        owned_names.emplace_back(names + offset, lengths[i]);
    }
    if (names) TRY(check(api().AllocatorFree(allocator, names)));
    if (lengths) TRY(check(api().AllocatorFree(allocator, lengths)));
    // Checked after the frees, so the name buffers are returned on this path too.
    if (count == 0) return std::vector<NamedOutput>();
    OrtValue** values = nullptr;
    TRY(check(api().GetBoundOutputValues(m_binding.get(), allocator, &values, &count)));
    std::vector<NamedOutput> outputs;
    for (std::size_t i = 0; i < count; ++i) {
        // count was overwritten by the second query, so the index is checked against the names
        // already copied. Each Value takes over its OrtValue and releases it later.
        outputs.push_back(
            {i < owned_names.size() ? owned_names[i] : std::string(), Value(values[i])});
    }
    // Frees the array of pointers alone; the tensors now belong to outputs.
    TRY(check(api().AllocatorFree(allocator, values)));
    return outputs;
}

}  // namespace tolvane::ort
