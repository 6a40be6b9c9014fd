#pragma once
// The sweep of a project's folders for the temporaries that interrupted atomic
// writes left behind (infra/atomic_write.hpp): documents beside their folders'
// entries, sidecars in .studio/content, the record in .studio. Run when a
// project is opened, so a clean launch does not keep them forever.
//
// Best effort, never fails: unreadable folders are passed over, links are never
// followed. Synchronous, on the caller's thread; one walk of the project folder.

#include <cstddef>
#include <string_view>

#include "infra/clock.hpp"

namespace tolvane::project {

// Removes every regular file of the project folder tree that is_stale_temporary
// takes for a leftover at clock.now(), and answers how many it removed. An id
// that names no project removes nothing.
std::size_t sweep_stale_temporaries(std::string_view project_id, const Clock& clock);

}  // namespace tolvane::project
