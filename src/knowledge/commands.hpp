#pragma once
// The knowledge base's command table: the database commands
// (knowledge_search, knowledge_delete_source, knowledge_stats,
// knowledge_reset, index_delete_file) and the indexer's (index_project,
// index_file, rag_search, abort_indexing).

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::knowledge {

std::span<const command::Command> command_table();

}  // namespace tolvane::knowledge
