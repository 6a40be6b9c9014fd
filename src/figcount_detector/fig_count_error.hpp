#pragma once
// The detector library's failures and the texts the gate reports them with.

#include <concepts>
#include <string>
#include <variant>

namespace tolvane::figcount {

struct ModelMissing {
    std::string path;
};
struct DigestMismatch {
    std::string path;
    std::string expected;
    std::string actual;
};
// The runtime failed; `message` is its own text.
struct RuntimeFailure {
    std::string context;
    std::string message;
};
struct ImageFailure {
    std::string path;
    std::string message;
};
struct OutputFailure {
    std::string name;
    std::string message;
};

class FigCountError {
public:
    using Kind =
        std::variant<ModelMissing, DigestMismatch, RuntimeFailure, ImageFailure, OutputFailure>;

    // Any kind converts, so a kind can be returned where the error is expected.
    template <class K>
    requires std::constructible_from<Kind, K> FigCountError(K kind) : m_kind(std::move(kind)) {}

    const Kind& kind() const { return m_kind; }
    // "no ONNX model at `...` (see .../README.md)", "onnxruntime failed at run: ..." and so on.
    std::string text() const;

private:
    Kind m_kind;
};

}  // namespace tolvane::figcount
