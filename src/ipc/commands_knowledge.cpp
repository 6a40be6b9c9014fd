// The catalogue lines of the knowledge commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "chat/provider_records.hpp"
#include "chat/web_result.hpp"
#include "embedding/records.hpp"
#include "ipc/unbuilt_commands.hpp"
#include "knowledge/records.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Secrecy;
using command::Size;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::embedding::EmbeddingStatus>>(218, "probe_status", Mode::Async,
                                                           "chat and knowledge", "", {}),
    unbuilt<Fallible<Unit>>(219, "probe_download", Mode::Async, "chat and knowledge", "", {}),
    unbuilt<Fallible<Unit>>(
        220, "abort_indexing", Mode::Async, "chat and knowledge",
        " Abort any in-flight indexing at the next chunk/file boundary. Safe to call anytime.", {}),
    unbuilt<Fallible<std::vector<tolvane::knowledge::SearchResult>>, std::string,
            std::vector<float>, std::optional<std::string>, std::optional<Size>>(
        221, "knowledge_search", Mode::Sync, "chat and knowledge", "",
        {"project_id", "query_embedding", "source_type", "top_k"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string>(
        222, "knowledge_delete_source", Mode::Sync, "shell", "",
        {"project_id", "source_type", "source_id"}),
    unbuilt<Fallible<tolvane::knowledge::KnowledgeStats>, std::string>(
        223, "knowledge_stats", Mode::Sync, "chat and knowledge", "", {"project_id"}),
    unbuilt<Fallible<Unit>, std::string>(224, "knowledge_reset", Mode::Sync, "chat and knowledge",
                                         "", {"project_id"}),
    unbuilt<Fallible<Size>, std::string, std::string>(
        225, "index_file", Mode::Async, "chat and knowledge",
        " Index a single file. Called after file save or on-demand.", {"project_id", "file_path"}),
    unbuilt<Fallible<Size>, std::string>(226, "index_project", Mode::Async, "chat and knowledge",
                                         " Bulk-index all .md/.txt/.fountain files in a project.",
                                         {"project_id"}),
    unbuilt<Fallible<Unit>, std::string, std::string>(
        227, "index_delete_file", Mode::Sync, "shell",
        " Delete index data for a file that was removed from the project.",
        {"project_id", "file_path"}),
    unbuilt<Fallible<std::vector<tolvane::knowledge::SearchResult>>, std::string, std::string,
            std::optional<std::string>, std::optional<Size>>(
        228, "rag_search", Mode::Async, "chat and knowledge",
        " Embed a query and search the knowledge base. Returns ranked results.",
        {"project_id", "query", "source_type", "top_k"}),
    unbuilt<Fallible<std::vector<tolvane::chat::WebResult>>, std::string, std::optional<Size>>(
        229, "web_search", Mode::Async, "chat and knowledge", "", {"query", "max_results"}),
    unbuilt<Fallible<Unit>, std::string>(230, "save_brave_api_key", Mode::Sync,
                                         "chat and knowledge", "", {{"key", Secrecy::Secret}}),
    unbuilt<Fallible<bool>>(231, "get_brave_api_key_status", Mode::Sync, "shell", "", {}),
    unbuilt<Fallible<std::vector<tolvane::chat::ModelProviderPublic>>>(232, "list_model_providers",
                                                                       Mode::Sync, "shell", "", {}),
    unbuilt<Fallible<std::string>, tolvane::chat::SaveModelProviderInput>(
        233, "save_model_provider", Mode::Sync, "chat and knowledge", "", {"input"}),
    unbuilt<Fallible<Unit>, std::string>(234, "delete_model_provider", Mode::Sync, "shell", "",
                                         {"id"}),
    unbuilt<Fallible<std::vector<std::string>>, std::string, std::optional<std::string>>(
        235, "test_model_provider", Mode::Async, "chat and knowledge", "",
        {"base_url", {"api_key", Secrecy::Secret}}),
};

}  // namespace

std::span<const command::Command> knowledge_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
