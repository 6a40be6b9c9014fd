#pragma once
// The arguments of tolvane-chat-host-standin:
//
//   --port N          listen on N (default 0: a free port)
//   --prefix PATH     serve the chat routes under PATH ("/ollama"); default: at "/"
//   --mode NAME       stock (default), swapping, opaque, no-ps, no-unload, silent, redirect
//   --api-key KEY     /v1/models asks for this bearer token
//   --with-comfyui    serve an image server stand-in's routes on the same port, at "/",
//                     on the same card
//
// Errors: the text to print for an unknown option or mode, a missing value, a
// port that is not a whole number in range, or a prefix that does not begin
// with "/".

#include <span>
#include <string_view>

#include "chat_host/chat_host.hpp"
#include "infra/result.hpp"

namespace tolvane::standins::chat_host {

struct ProgramOptions {
    ChatHostOptions chat;
    bool with_comfyui = false;
};

TextResult<ProgramOptions> parse_command_line(std::span<const std::string_view> arguments);

}  // namespace tolvane::standins::chat_host
