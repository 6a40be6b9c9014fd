/*
 * Turns a FigCountError into one line of English by visiting its variant with a functor that has
 * an overload for each kind.
 */
#include "figcount_detector/fig_count_error.hpp"

#include <fmt/format.h>

namespace tolvane::figcount {
namespace {

// std::visit needs a matching overload for every alternative of Kind, so a kind added to the
// variant without one here stops the build.
struct Text {
    std::string operator()(const ModelMissing& e) const {
        return fmt::format("no ONNX model at `{}` (see {})", e.path, TOLVANE_FIGCOUNT_README);
    }
    std::string operator()(const DigestMismatch& e) const {
        // The text gives the actual digest before the expected one, the reverse of the struct's
        // field order.
        return fmt::format(
            "`{}` has SHA-256 {}, expected {} \u2014 this is not the export the parity numbers "
            "were measured against",
            e.path, e.actual, e.expected);
    }
    std::string operator()(const RuntimeFailure& e) const {
        return fmt::format("onnxruntime failed at {}: {}", e.context, e.message);
    }
    std::string operator()(const ImageFailure& e) const {
        return fmt::format("cannot decode image `{}`: {}", e.path, e.message);
    }
    std::string operator()(const OutputFailure& e) const {
        return fmt::format("graph output `{}` is not usable: {}", e.name, e.message);
    }
};

}  // namespace

std::string FigCountError::text() const {
    return std::visit(Text{}, m_kind);
}

}  // namespace tolvane::figcount
