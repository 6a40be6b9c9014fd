#pragma once
// The cloud stand-in: the account, speech, image, chat and model store routes
// on a stand-in server, started in the calling process (tests) or by
// tolvane-cloud-standin (the run command).
//
// Errors: the AccountBook's errors of reading the data file, the server's
// IoError when the port cannot be bound. `clock` must outlive the server.

#include <filesystem>
#include <memory>
#include <optional>

#include "cloud/chat_service.hpp"
#include "cloud/token_book.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "shared/standin_server.hpp"

namespace tolvane::standins::cloud {

struct CloudStandinOptions {
    unsigned short port = 0;
    // The accounts' JSON file; the sessions are kept beside it ("cloud.json":
    // "cloud.sessions.json"). None keeps both in memory only.
    std::optional<std::filesystem::path> data_file;
    // The model store's folder: {model}/{path} files; none serves no file.
    std::optional<std::filesystem::path> files_dir;
    TokenLifetimes lifetimes;
    // What the chat route answers and the log of its requests, kept by the test
    // that scripts them; null: a script of the server's own, with the echo answer.
    std::shared_ptr<ChatScript> chat;
    const Clock* clock = &system_clock();
    std::shared_ptr<DelayTimer> delay_timer;  // null: the steady clock
};

Result<std::unique_ptr<StandinServer>> start_cloud_standin(CloudStandinOptions options);

}  // namespace tolvane::standins::cloud
