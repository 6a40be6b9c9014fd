#pragma once
// Metadata templates: named, ordered lists of typed fields that describe one
// kind of entity file (a character, a location, ...), kept in the project
// database's metadata_templates and template_fields tables.
//
// Threads: any thread; each call opens its own connection.

#include <string_view>

#include "infra/result.hpp"

namespace tolvane::project {

// Creates the four default templates (Character, Location, Item, Event) with
// their fields, in that order. Not a command: project creation calls it.
// Errors: those of open_project_db; DatabaseError when an insert fails. The
// first failure ends the seeding, and what was created before it stays.
Result<void> seed_default_templates(std::string_view project_id);

}  // namespace tolvane::project
