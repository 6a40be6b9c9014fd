#pragma once
// The shot store's writes on the caller's connection, inside the caller's
// transaction: the single operations of shot_store and the one-transaction
// upsert are both made of these. Same errors as the operations they serve
// (shot_store.hpp). Internal to the storyboard module.

#include <string>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/shot_inputs.hpp"
#include "storyboard/shot_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The shot of the project, or "shot {id} not found".
Result<StoryboardShot> select_shot(StoryboardDb& db, std::string_view project_id,
                                   std::string_view shot_id);

// The new shot's id; it goes last in its file's sequence.
Result<std::string> insert_shot(StoryboardDb& db, const CreateStoryboardShotInput& input,
                                const Clock& clock);
Result<void> write_shot_fields(StoryboardDb& db, const UpdateStoryboardShotInput& input,
                               const Clock& clock);
Result<void> write_shot_clear(StoryboardDb& db, const ClearStoryboardShotBindingsInput& input,
                              const Clock& clock);
Result<void> write_shot_anchor(StoryboardDb& db, const UpdateStoryboardShotAnchorInput& input,
                               const Clock& clock);

// The new item's id; it goes last on its shot.
Result<std::string> insert_shot_item(StoryboardDb& db, const AddStoryboardShotItemInput& input,
                                     const Clock& clock);
Result<void> write_shot_item(StoryboardDb& db, const UpdateStoryboardShotItemInput& input);
Result<void> remove_shot_item(StoryboardDb& db, std::string_view project_id,
                              std::string_view item_id);

}  // namespace tolvane::storyboard
