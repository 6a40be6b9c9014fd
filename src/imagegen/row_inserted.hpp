#pragma once
// How a run tells its caller the id of the row it inserted, once, as soon as
// the row exists and before the render starts: the tool bridge names the new
// row from this, never from "the newest row", which a render started in the
// interface could be. Called on the run's own thread; it must not block.

#include <functional>
#include <string>

namespace tolvane::imagegen {

using RowInserted = std::function<void(const std::string& row_id)>;

}  // namespace tolvane::imagegen
