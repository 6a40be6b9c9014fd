#pragma once
// The text of a failure, whether the step answered a plain text or a
// rejection with its kind, for tests that compare texts across both.

#include <string>

#include "infra/rejection.hpp"

namespace tolvane::testing {

inline const std::string& failure_text(const std::string& text) {
    return text;
}
inline const std::string& failure_text(const Rejection& rejection) {
    return rejection.message;
}

}  // namespace tolvane::testing
