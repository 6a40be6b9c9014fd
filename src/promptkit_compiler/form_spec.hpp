#pragma once
// The table from which the interface renders every form of the library, the
// compiled-shot editor and the project style: per field how to render it,
// its label, a help line that states the rule, an example from the measured
// runs, whether it is required and which lint rules run as the user types.
// A field's key is the JSON field name of the record the form edits, and an
// option's value is the enumeration's wire string.

#include <vector>

#include "promptkit_compiler/form_records.hpp"

namespace tolvane::promptkit {

// StyleBible, Character, Location, Item, Shot, in that order: fixed data,
// built afresh on every call. Cannot fail; any thread.
std::vector<FormSection> form_spec();

}  // namespace tolvane::promptkit
