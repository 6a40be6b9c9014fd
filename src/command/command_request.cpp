/*
 * Each answer first moves the channel out of the responder, and the destructor rejects if one is
 * still held.
 */
#include "command/command_request.hpp"

#include <utility>

namespace tolvane::command {

Responder::~Responder() {
    if (m_channel) m_channel->reject("the command ended without an answer");
}

void Responder::resolve(std::string json_text) {
    // A second answer finds a null channel and is silently dropped.
    if (auto channel = std::move(m_channel)) channel->resolve(std::move(json_text));
}

void Responder::reject(Rejection rejection) {
    if (auto channel = std::move(m_channel)) channel->reject(std::move(rejection));
}

}  // namespace tolvane::command
