#pragma once
// Waits for the answer of a body that answers later (command::Deferred), for
// suites that call such a body directly rather than through its command.

#include <exception>
#include <functional>
#include <future>

#include "command/deferred.hpp"

namespace tolvane::testing {

template <class R>
R answer_of(command::Deferred<R> deferred) {
    std::promise<R> answered;
    std::future<R> answer = answered.get_future();
    std::move(deferred).answer([&answered](const std::function<R()>& make) {
        try {
            answered.set_value(make());
        } catch (...) {
            answered.set_exception(std::current_exception());
        }
    });
    return answer.get();
}

}  // namespace tolvane::testing
