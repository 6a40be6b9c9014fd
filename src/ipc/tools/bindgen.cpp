// tolvane-bindgen <folder>: writes the web interface's typed bindings
// (types.ts, commands.ts, events.ts) into <folder>, creating it.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ipc/bindings_generator.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/type_registry.hpp"
#include "ipc/typed_events.hpp"

int main(int argc, char** argv) {
    // An option-like argument is a mistaken call, not a folder to create.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: tolvane-bindgen <output folder>\n");
        return 2;
    }
    using namespace tolvane::ipc;
    TypeRegistry types;
    CommandCatalogue catalogue = command_signatures(types);
    EventCollection events;
    if (auto added = register_typed_events(events, types); !added) {
        std::fprintf(stderr, "%s\n", added.error().c_str());
        return 1;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& [name, content] : generate_bindings(catalogue, types, events)) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
