#pragma once
// One visitor out of several lambdas, for std::visit over a variant whose
// alternatives each want their own text.

namespace tolvane {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// C++20 deduces this from the lambdas; spelled out for the clang tools that do not yet.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace tolvane
