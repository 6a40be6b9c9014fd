// tolvane-bindgen <folder>: writes the web interface's typed bindings
// (types.ts, commands.ts, events.ts) into <folder>, creating it. The
// catalogue and the typed events are built as the application's start-up
// builds them.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/startup.hpp"
#include "ipc/bindings_generator.hpp"

int main(int argc, char** argv) {
    // An option-like argument is a mistaken call, not a folder to create.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: tolvane-bindgen <output folder>\n");
        return 2;
    }
    auto registry = tolvane::app::build_typed_command_registry();
    if (!registry) {
        std::fprintf(stderr, "%s\n", registry.error().c_str());
        return 1;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& [name, content] :
         tolvane::ipc::generate_bindings(registry->catalogue, registry->types, registry->events)) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
