#pragma once
// Image generation's interface commands for the rows and files it leaves:
// shot stills (list, read, delete, thumbnail backfill) and shot clips (list,
// read, delete, choose). The row commands are synchronous and answer with
// their record or the AppError's display text; the backfill runs on the
// blocking pool.

#include <span>

namespace tolvane::command {
struct Command;
}

namespace tolvane::imagegen {

std::span<const command::Command> command_table();

}  // namespace tolvane::imagegen
