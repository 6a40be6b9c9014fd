/*
 * Turns one ShotUpsert into a sequence of writes on the caller's connection. The shot is created
 * or looked up first, because its id is then stamped into the other parts before their writes run.
 * Items go last: the stored list is compared with the wanted one, and only the differences are
 * written. The first failing step ends the call, and undoing the earlier writes is left to the
 * caller's transaction. The answer is read back from the database, not assembled from the input.
 */
#include "storyboard/shot_upsert.hpp"

#include "storyboard/shot_store.hpp"
#include "storyboard/shot_writes.hpp"

namespace tolvane::storyboard {
namespace {

// The difference between a shot's stored items and the wanted ones; an item that already matches
// appears in no list.
struct ItemOperations {
    std::vector<std::string> deletes;
    // Item id, new version id.
    std::vector<std::pair<std::string, std::string>> swaps;
    // These point into the wanted vector given to plan_items, which must stay alive and unchanged
    // until the adds have run.
    std::vector<const WantedShotItem*> adds;
};

// The first entry wins, so when a bound asset is named twice in the wanted list, the later entry
// has no effect.
const WantedShotItem* first_with_asset(const std::vector<WantedShotItem>& wanted,
                                       const std::string& asset_id) {
    for (const auto& item : wanted) {
        if (item.asset_id == asset_id) return &item;
    }
    return nullptr;
}

// Deletes come before adds so that one asset is never bound twice to the
// shot, even for a moment; an item whose role changes is re-added after the
// others, then the new items follow in the order given.
ItemOperations plan_items(const std::vector<StoryboardShotItem>& current,
                          const std::vector<WantedShotItem>& wanted) {
    ItemOperations operations;
    // For example, with A, B and C stored as "item" on v1, and A on v2, B as "subject" and a new D
    // wanted, A is swapped, B and C are deleted, and B then D are added.
    for (const auto& item : current) {
        const WantedShotItem* match = first_with_asset(wanted, item.asset_id);
        if (match == nullptr) {
            operations.deletes.push_back(item.id);
        } else if (match->role != item.role) {
            // A new role costs the item its id and its place, since the re-added row goes last; a
            // version swap keeps the row.
            operations.deletes.push_back(item.id);
            operations.adds.push_back(match);
        } else if (match->asset_version_id != item.asset_version_id) {
            operations.swaps.emplace_back(item.id, match->asset_version_id);
        }
    }
    // An unbound asset wanted twice is added twice, and the second insert then fails on the unique
    // pair of shot and asset.
    for (const auto& item : wanted) {
        bool bound = false;
        for (const auto& existing : current) bound = bound || existing.asset_id == item.asset_id;
        if (!bound) operations.adds.push_back(&item);
    }
    return operations;
}

Result<void> replace_items(StoryboardDb& db, const std::string& project_id,
                           const std::string& shot_id, const std::vector<WantedShotItem>& wanted,
                           const Clock& clock) {
    const auto current = TRY(list_shot_items(db, project_id, shot_id));
    const ItemOperations operations = plan_items(current, wanted);
    for (const auto& item_id : operations.deletes) TRY(remove_shot_item(db, project_id, item_id));
    for (const auto& [item_id, version_id] : operations.swaps) {
        TRY(write_shot_item(
            db, {.project_id = project_id, .item_id = item_id, .asset_version_id = version_id}));
    }
    for (const WantedShotItem* item : operations.adds) {
        TRY(insert_shot_item(db,
                             {.project_id = project_id,
                              .shot_id = shot_id,
                              .asset_id = item->asset_id,
                              .asset_version_id = item->asset_version_id,
                              .role = item->role},
                             clock));
    }
    return {};
}

// Every part carries the upsert's project and shot.
template <class Part>
void address(std::optional<Part>& part, const std::string& project_id, const std::string& shot_id) {
    // An absent part stays absent, so its write is skipped below.
    if (!part) return;
    part->project_id = project_id;
    part->shot_id = shot_id;
}

}  // namespace

Result<StoryboardShot> upsert_shot(StoryboardDb& db, ShotUpsert upsert, const Clock& clock) {
    std::string shot_id;
    // When both a create and a shot id are present, the create wins and the given id is not read.
    if (upsert.create) {
        upsert.create->project_id = upsert.project_id;
        shot_id = TRY(insert_shot(db, *upsert.create, clock));
    } else {
        shot_id = upsert.shot_id.value_or("");
        // Only the check matters here: a shot outside the project stops the upsert before its
        // first write, even when no other part is given.
        TRY(select_shot(db, upsert.project_id, shot_id));
    }
    address(upsert.fields, upsert.project_id, shot_id);
    address(upsert.range, upsert.project_id, shot_id);
    address(upsert.clear, upsert.project_id, shot_id);
    // The order matters where parts touch the same column: a clear runs after the fields, so the
    // cleared state is what remains.
    if (upsert.fields) TRY(write_shot_fields(db, *upsert.fields, clock));
    if (upsert.range) TRY(write_shot_anchor(db, *upsert.range, clock));
    if (upsert.clear) TRY(write_shot_clear(db, *upsert.clear, clock));
    // An absent list leaves the items alone, while a present but empty one deletes each item of
    // the shot.
    if (upsert.items) TRY(replace_items(db, upsert.project_id, shot_id, *upsert.items, clock));
    return select_shot(db, upsert.project_id, shot_id);
}

}  // namespace tolvane::storyboard
