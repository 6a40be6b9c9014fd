// Signatures of the knowledge commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "chat/provider_records.hpp"
#include "chat/web_result.hpp"
#include "embedding/records.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"
#include "knowledge/records.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument knowledge_search_args[] = {
    {"project_id"}, {"query_embedding"}, {"source_type"}, {"top_k"}};
constexpr Argument knowledge_delete_source_args[] = {
    {"project_id"}, {"source_type"}, {"source_id"}};
constexpr Argument knowledge_stats_args[] = {{"project_id"}};
constexpr Argument knowledge_reset_args[] = {{"project_id"}};
constexpr Argument index_file_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument index_project_args[] = {{"project_id"}};
constexpr Argument index_delete_file_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument rag_search_args[] = {{"project_id"}, {"query"}, {"source_type"}, {"top_k"}};
constexpr Argument web_search_args[] = {{"query"}, {"max_results"}};
constexpr Argument save_brave_api_key_args[] = {{"key", Secrecy::Secret}};
constexpr Argument save_model_provider_args[] = {{"input"}};
constexpr Argument delete_model_provider_args[] = {{"id"}};
constexpr Argument test_model_provider_args[] = {{"base_url"}, {"api_key", Secrecy::Secret}};

constexpr CommandLine LINES[] = {
    {218, "probe_status", Mode::Async, "chat and knowledge", "", std::span<const Argument>(),
     &describe<Fallible<tolvane::embedding::EmbeddingStatus>>},
    {219, "probe_download", Mode::Async, "chat and knowledge", "", std::span<const Argument>(),
     &describe<Fallible<Unit>>},
    {220, "abort_indexing", Mode::Async, "chat and knowledge",
     " Abort any in-flight indexing at the next chunk/file boundary. Safe to call anytime.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {221, "knowledge_search", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(knowledge_search_args),
     &describe<Fallible<std::vector<tolvane::knowledge::SearchResult>>, std::string,
               std::vector<float>, std::optional<std::string>, std::optional<Size>>},
    {222, "knowledge_delete_source", Mode::Sync, "shell", "",
     std::span<const Argument>(knowledge_delete_source_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string>},
    {223, "knowledge_stats", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(knowledge_stats_args),
     &describe<Fallible<tolvane::knowledge::KnowledgeStats>, std::string>},
    {224, "knowledge_reset", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(knowledge_reset_args), &describe<Fallible<Unit>, std::string>},
    {225, "index_file", Mode::Async, "chat and knowledge",
     " Index a single file. Called after file save or on-demand.",
     std::span<const Argument>(index_file_args),
     &describe<Fallible<Size>, std::string, std::string>},
    {226, "index_project", Mode::Async, "chat and knowledge",
     " Bulk-index all .md/.txt/.fountain files in a project.",
     std::span<const Argument>(index_project_args), &describe<Fallible<Size>, std::string>},
    {227, "index_delete_file", Mode::Sync, "shell",
     " Delete index data for a file that was removed from the project.",
     std::span<const Argument>(index_delete_file_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {228, "rag_search", Mode::Async, "chat and knowledge",
     " Embed a query and search the knowledge base. Returns ranked results.",
     std::span<const Argument>(rag_search_args),
     &describe<Fallible<std::vector<tolvane::knowledge::SearchResult>>, std::string, std::string,
               std::optional<std::string>, std::optional<Size>>},
    {229, "web_search", Mode::Async, "chat and knowledge", "",
     std::span<const Argument>(web_search_args),
     &describe<Fallible<std::vector<tolvane::chat::WebResult>>, std::string, std::optional<Size>>},
    {230, "save_brave_api_key", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(save_brave_api_key_args), &describe<Fallible<Unit>, std::string>},
    {231, "get_brave_api_key_status", Mode::Sync, "shell", "", std::span<const Argument>(),
     &describe<Fallible<bool>>},
    {232, "list_model_providers", Mode::Sync, "shell", "", std::span<const Argument>(),
     &describe<Fallible<std::vector<tolvane::chat::ModelProviderPublic>>>},
    {233, "save_model_provider", Mode::Sync, "chat and knowledge", "",
     std::span<const Argument>(save_model_provider_args),
     &describe<Fallible<std::string>, tolvane::chat::SaveModelProviderInput>},
    {234, "delete_model_provider", Mode::Sync, "shell", "",
     std::span<const Argument>(delete_model_provider_args), &describe<Fallible<Unit>, std::string>},
    {235, "test_model_provider", Mode::Async, "chat and knowledge", "",
     std::span<const Argument>(test_model_provider_args),
     &describe<Fallible<std::vector<std::string>>, std::string, std::optional<std::string>>},
};

}  // namespace

std::span<const CommandLine> knowledge_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
