#pragma once
// One visitor out of several lambdas, for std::visit over a variant whose
// alternatives each want their own text.

namespace tolvane {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace tolvane
