#pragma once
// Deferred<R>: what a body returns when its answer comes from work it posted
// to a pool. The body returns at once and its worker goes back to the async
// pool; when the work finishes, its result is turned into R and the wrapper
// answers the call from there. R is what the body would have returned had it
// waited (TextResult<T>, Result<T>, a plain T): the catalogue entry, the error
// road and the reply are R's, so a caller cannot tell the two apart.
//
// Errors: `finish` receives the work's Result: an exception that escaped the
// work, or work dropped unrun at shutdown ("task cancelled"), arrives as its
// AppError and `finish` words it as the waiting body did. An exception thrown
// by `finish` reaches the wrapper's guard ("command `x` failed unexpectedly").
//
// Threads: `finish` runs on the thread that finished the work, or at once on
// the answering one if the work had already finished; it must be short (a
// further long step is posted and returned as another Deferred). A Deferred is
// answered once, by the wrapper; a body declaring one is Mode::Async.

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "infra/task.hpp"

namespace tolvane::command {

template <class R>
class Deferred;

namespace detail {

template <class R>
struct IsDeferred : std::false_type {};
template <class R>
struct IsDeferred<Deferred<R>> : std::true_type {};

// What a Deferred<R> takes as an answer it already has.
template <class U, class R>
concept AnswerFor =
    std::constructible_from<R, U&&> && !std::same_as<std::remove_cvref_t<U>, Deferred<R>>;

}  // namespace detail

// What a body answers: R itself, or the R a Deferred<R> answers later.
template <class R>
struct AnswerOf {
    using type = R;
};
template <class R>
struct AnswerOf<Deferred<R>> {
    using type = R;
};

template <class R>
class Deferred {
public:
    // Receives the answer as a call that makes it, so that the answering side
    // runs `finish` under its own exception guard.
    using Reply = std::function<void(const std::function<R()>& make)>;

    // Already answered: for a body that refuses, or is done, before posting
    // anything; a body returns its answer as it would have.
    template <detail::AnswerFor<R> U>
    Deferred(U&& outcome)
        : m_start([answer = std::make_shared<R>(std::forward<U>(outcome))](const Reply& reply) {
              reply([&answer] { return std::move(*answer); });
          }) {}

    // Answers with finish(the work's Result) once `work` has finished. finish
    // returns R, or a further Deferred<R> for the next step of the body.
    template <class W, class F>
    static Deferred after(Task<W> work, F finish) {
        using Step = std::invoke_result_t<F&, Result<W>>;
        static_assert(std::same_as<Step, R> || std::same_as<Step, Deferred>,
                      "finish answers R or a further Deferred<R>");
        Deferred deferred;
        deferred.m_start =
            [work, step = std::make_shared<F>(std::move(finish))](const Reply& reply) mutable {
                work.on_finished([step, reply](Result<W> result) {
                    if constexpr (std::same_as<Step, Deferred>) {
                        std::optional<Deferred> next;
                        try {
                            next.emplace((*step)(std::move(result)));
                        } catch (...) {
                            reply([error = std::current_exception()]() -> R {
                                std::rethrow_exception(error);
                            });
                            return;
                        }
                        std::move(*next).answer(reply);
                    } else {
                        reply([&] { return (*step)(std::move(result)); });
                    }
                });
            };
        return deferred;
    }

    // Hands the answer to `reply`, once, on the thread described above.
    void answer(Reply reply) && { std::exchange(m_start, nullptr)(reply); }

private:
    Deferred() = default;
    std::function<void(const Reply&)> m_start;
};

}  // namespace tolvane::command
