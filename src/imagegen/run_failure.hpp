#pragma once
// How an image generation run fails: the AppError whose display text the
// command answers with, and whether the refusal was that no render route
// fits the request (ComfyUI needed but off, or the workflow choice refused).
// The tool bridge reports that cause on its own, so it never has to guess
// it from the words of the text.

#include <concepts>
#include <expected>
#include <utility>

#include "infra/app_error.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen {

struct RunFailure {
    // Implicit from whatever makes an AppError, so that TRY carries an ordinary
    // failure into a run's result.
    template <class E>
    requires std::constructible_from<AppError, E>
    // NOLINTNEXTLINE(google-explicit-constructor)
    RunFailure(E&& failure) : error(std::forward<E>(failure)) {}

    static RunFailure without_route(AppError failure) {
        RunFailure made(std::move(failure));
        made.no_route = true;
        return made;
    }

    AppError error;
    bool no_route = false;
};

template <class T>
using RunResult = std::expected<T, RunFailure>;

// A render that did not deliver, as a run's error: its text as an internal
// error, and a refusal's record, what an unavailable render lacked or a full
// disk riding along to the command's answer.
inline AppError failed_render(const Rejection& failure) {
    return AppError::internal(failure.message).caused_by(failure);
}

// The result as a command answers it: the AppError, its cause dropped.
template <class T>
Result<T> without_cause(RunResult<T> result) {
    if (!result) return std::unexpected(std::move(result).error().error);
    return std::move(*result);
}

}  // namespace tolvane::imagegen
