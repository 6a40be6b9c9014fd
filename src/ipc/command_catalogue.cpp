#include "ipc/command_catalogue.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "infra/json/naming.hpp"
#include "ipc/type_registry.hpp"

namespace tolvane::ipc {

// The group tables, one per feature file.
std::span<const CommandLine> shell_commands();
std::span<const CommandLine> projects_commands();
std::span<const CommandLine> chat_commands();
std::span<const CommandLine> metadata_commands();
std::span<const CommandLine> audio_commands();
std::span<const CommandLine> storyboard_commands();
std::span<const CommandLine> generation_commands();
std::span<const CommandLine> export_commands();
std::span<const CommandLine> local_llm_commands();
std::span<const CommandLine> speech_commands();
std::span<const CommandLine> promptkit_commands();
std::span<const CommandLine> knowledge_commands();
std::span<const CommandLine> gpu_commands();

namespace {

const std::vector<CommandLine>& all_lines() {
    static const std::vector<CommandLine> lines = [] {
        std::vector<CommandLine> out;
        out.reserve(COMMAND_COUNT);
        for (auto group :
             {shell_commands(), projects_commands(), chat_commands(), metadata_commands(),
              audio_commands(), storyboard_commands(), generation_commands(), export_commands(),
              local_llm_commands(), speech_commands(), promptkit_commands(), knowledge_commands(),
              gpu_commands()}) {
            out.insert(out.end(), group.begin(), group.end());
        }
        std::ranges::sort(out, {}, &CommandLine::position);
        for (std::size_t i = 0; i < out.size(); ++i) {
            assert(out[i].position == i && "catalogue positions must be dense");
        }
        assert(out.size() == COMMAND_COUNT);
        return out;
    }();
    return lines;
}

}  // namespace

std::span<const CommandLine> command_lines() {
    return all_lines();
}

const CommandLine* find_command(std::string_view name) {
    for (const CommandLine& line : all_lines()) {
        if (line.name == name) return &line;
    }
    return nullptr;
}

CommandCatalogue command_signatures(TypeRegistry& registry) {
    CommandCatalogue catalogue;
    catalogue.reserve(COMMAND_COUNT);
    for (const CommandLine& line : all_lines()) catalogue.push_back(line.describe(line, registry));
    return catalogue;
}

std::string argument_key(std::string_view name) {
    if (!name.empty() && name.front() == '_') name.remove_prefix(1);
    return json::camel_case_key(name);
}

}  // namespace tolvane::ipc
