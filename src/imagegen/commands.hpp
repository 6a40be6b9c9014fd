#pragma once
// Image generation's interface commands for the rows and files it leaves:
// shot stills (list, read, delete, thumbnail backfill), shot clips (render,
// list, read, delete, choose) and the reference images of asset versions
// (list, list for several versions, read, update, delete). The row commands
// are synchronous and answer with their record or the AppError's display
// text; the backfill and the clip's render run asynchronously.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::imagegen {

std::span<const command::Command> command_table();

}  // namespace tolvane::imagegen
