/*
 * Rethrows the exception to learn its type, since an exception_ptr cannot be looked into; it must
 * not be null.
 */
#include "infra/exception_text.hpp"

namespace tolvane {

std::string exception_text(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

}  // namespace tolvane
