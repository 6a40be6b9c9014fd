#pragma once
// The bodies of the registry's commands, on the store of `app_dir`:
// - list_model_providers: every stored provider as the interface sees it, in
//   stored order (lenient loader: an undecryptable store lists as empty).
// - save_model_provider: adds (no `id`) or updates a provider and returns its
//   id. Checked before the store is read, in this order: "A name is
//   required.", "A model name is required.", the endpoint address's sentence,
//   the management address's sentence. Then the strict loader's error, "Provider
//   not found." for an unknown id, the writer's error. Saving a
//   coordination-eligible provider switches coordination off (false, not
//   null) on every other provider that had it on: one at a time.
// - delete_model_provider: removes every provider with that id; an id not
//   stored writes nothing. The strict loader's or the writer's error.
// Nothing is written when a step fails. Logs on "providers": a WARN when
// chat content would travel in plain http to another machine, an INFO per
// provider whose coordination was switched off.
// Threads: the interface's command thread (the writers must not interleave).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "chat_records/provider_records.hpp"
#include "infra/result.hpp"

namespace tolvane::model_providers {

TextResult<std::vector<chat::ModelProviderPublic>> list_model_providers(
    const std::filesystem::path& app_dir);

TextResult<std::string> save_model_provider(const chat::SaveModelProviderInput& input,
                                            const std::filesystem::path& app_dir);

TextResult<void> delete_model_provider(std::string_view id, const std::filesystem::path& app_dir);

}  // namespace tolvane::model_providers
