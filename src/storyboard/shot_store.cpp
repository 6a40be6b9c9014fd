/*
 * Stores and reads shots and their items, with one layer of functions that work on a given
 * connection and one that opens the project's database itself. The opening layer wraps its
 * inserts, the item update and the shot deletion in immediate transactions, calls the connection
 * layer for the SQL in most cases, and reads the row back for callers that get a record. Shot and
 * item selects take their column lists from the two name arrays, and shot_from_row and
 * shot_item_from_row consume the columns in that same order. Updates detect a missing row through
 * the connection's change count, so that count is checked right after the statement it belongs to.
 */
#include "storyboard/shot_store.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/shot_files.hpp"
#include "storyboard/shot_writes.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

namespace {

using sqlite::Statement;
using sqlite::Step;

// The order is a contract with shot_from_row, which reads by position, and it differs from the
// field order of StoryboardShot: style_id is the 20th name here but the 9th field there. A new
// column needs its name here, a read at the same place there, and a larger array size. A size left
// too large would add empty names to the select list.
constexpr std::array<std::string_view, 29> SHOT_COLUMN_NAMES = {
    "id",
    "project_id",
    "file_path",
    "start_paragraph_id",
    "end_paragraph_id",
    "title",
    "beat_description",
    "prompt_text",
    "framing",
    "style_asset_version_id",
    "subject_asset_version_id",
    "subject_reference_image_id",
    "location_asset_version_id",
    "location_reference_image_id",
    "chosen_generation_id",
    "status",
    "sort_order",
    "created_at",
    "updated_at",
    "style_id",
    "promptkit_mode",
    "promptkit_shot",
    "camera_height",
    "subject_placement",
    "subject_pose",
    "subject_scale",
    "anchor_position",
    "chosen_video_generation_id",
    "pair_split_secs",
};

// Same contract with shot_item_from_row: a name moved here needs its read moved too.
constexpr std::array<std::string_view, 10> SHOT_ITEM_COLUMN_NAMES = {
    "id",   "shot_id",    "asset_id",   "asset_version_id", "reference_image_id",
    "role", "sort_order", "created_at", "placement",        "pose",
};

// One answer for an id that does not exist and for a shot of another project, since the queries
// that lead here match both ids at once.
AppError shot_not_found(std::string_view shot_id) {
    return AppError::not_in_project(fmt::format("shot {} not found", shot_id));
}

AppError item_not_found(std::string_view item_id) {
    return AppError::not_in_project(fmt::format("item {} not found", item_id));
}

std::string now_text(const Clock& clock) {
    return rfc3339_utc(clock.now());
}

// Runs an update of one shot of the project; no row changed means the shot
// is not the project's.
template <class... Values>
Result<void> update_one_shot(StoryboardDb& db, std::string_view sql, std::string_view shot_id,
                             const Values&... values) {
    // shot_id serves only the error message. A caller whose SQL also binds it must pass it again
    // among the values, at the place its parameter number demands.
    TRY(db.execute(sql, values...));
    // SQLite counts rows matched by the WHERE, even when they are written with equal values, so
    // repeating an update is not mistaken for a missing shot.
    if (db.changes() == 0) return std::unexpected(shot_not_found(shot_id));
    return {};
}

// Matches the item id alone; it serves as the read-back after an item has been added or updated. A
// missing row comes back as first_row's error, not as item_not_found.
Result<StoryboardShotItem> select_item(StoryboardDb& db, std::string_view item_id) {
    auto select = TRY(
        db.prepare("SELECT " + shot_item_columns() + " FROM storyboard_shot_items WHERE id = ?1"));
    TRY(select.bind(1, item_id));
    TRY(first_row(select));
    return shot_item_from_row(select);
}

}  // namespace

// The text is built on the first call and kept for the rest of the program, so the reference stays
// valid. Initialization of a local static is thread-safe.
const std::string& shot_columns() {
    static const std::string text = column_list(SHOT_COLUMN_NAMES);
    return text;
}

const std::string& shot_item_columns() {
    static const std::string text = column_list(SHOT_ITEM_COLUMN_NAMES);
    return text;
}

// Expects a statement already stepped onto a row that was selected with shot_columns(). The first
// column that fails to read ends the call with its error, so no half-filled shot is returned.
Result<StoryboardShot> shot_from_row(const Statement& row) {
    RowReader read(row, SHOT_COLUMN_NAMES);
    StoryboardShot shot;
    shot.id = TRY(read.text());
    shot.project_id = TRY(read.text());
    shot.file_path = TRY(read.text());
    shot.start_paragraph_id = TRY(read.text());
    shot.end_paragraph_id = TRY(read.text());
    shot.title = TRY(read.text());
    shot.beat_description = TRY(read.text());
    shot.prompt_text = TRY(read.text());
    shot.framing = TRY(read.text());
    // The optional reads let a NULL through as an absent value; the plain text reads are for
    // columns that must hold text.
    shot.style_asset_version_id = TRY(read.optional_text());
    shot.subject_asset_version_id = TRY(read.optional_text());
    shot.subject_reference_image_id = TRY(read.optional_text());
    shot.location_asset_version_id = TRY(read.optional_text());
    shot.location_reference_image_id = TRY(read.optional_text());
    shot.chosen_generation_id = TRY(read.optional_text());
    shot.status = TRY(read.text());
    shot.sort_order = TRY(read.int64());
    shot.created_at = TRY(read.text());
    shot.updated_at = TRY(read.text());
    shot.style_id = TRY(read.text());
    shot.promptkit_mode = TRY(read.flag());
    shot.promptkit_shot = TRY(read.text());
    shot.camera_height = TRY(read.text());
    shot.subject_placement = TRY(read.text());
    shot.subject_pose = TRY(read.text());
    shot.subject_scale = TRY(read.text());
    shot.anchor_position = TRY(read.text());
    shot.chosen_video_generation_id = TRY(read.optional_text());
    shot.pair_split_secs = TRY(read.optional_number());
    // Works from the shot alone and not from the row, so it comes after every column has been
    // read.
    attach_file_paths(shot);
    return shot;
}

// Expects a row selected with shot_item_columns(), read strictly in that order.
Result<StoryboardShotItem> shot_item_from_row(const Statement& row) {
    RowReader read(row, SHOT_ITEM_COLUMN_NAMES);
    StoryboardShotItem item;
    item.id = TRY(read.text());
    item.shot_id = TRY(read.text());
    item.asset_id = TRY(read.text());
    item.asset_version_id = TRY(read.text());
    item.reference_image_id = TRY(read.optional_text());
    item.role = TRY(read.text());
    item.sort_order = TRY(read.int64());
    item.created_at = TRY(read.text());
    item.placement = TRY(read.text());
    item.pose = TRY(read.text());
    return item;
}

Result<StoryboardShot> select_shot(StoryboardDb& db, std::string_view project_id,
                                   std::string_view shot_id) {
    auto select = TRY(db.prepare("SELECT " + shot_columns() +
                                 " FROM storyboard_shots WHERE id = ?1 AND project_id = ?2"));
    TRY(select.bind_all(shot_id, project_id));
    // Steps by hand instead of using first_row, so that a missing shot is reported with its id and
    // not as a general database error.
    if (TRY(select.step()) == Step::Done) return std::unexpected(shot_not_found(shot_id));
    return shot_from_row(select);
}

// Returns the new id only. The caller should hold a write transaction, as create_shot does: the
// position is read by one statement and used by another, and a second writer in between could take
// the same one.
Result<std::string> insert_shot(StoryboardDb& db, const CreateStoryboardShotInput& input,
                                const Clock& clock) {
    const std::string now = now_text(clock);
    std::string id = uuid_v4();
    // Positions count per project and file. With no shots MAX is NULL, so COALESCE gives -1 and
    // the first shot gets 0; with positions 0, 1 and 4 the next is 5, so gaps are not refilled.
    auto next =
        TRY(db.prepare("SELECT COALESCE(MAX(sort_order), -1) + 1 FROM storyboard_shots "
                       "WHERE project_id = ?1 AND file_path = ?2"));
    TRY(next.bind_all(input.project_id, input.file_path));
    const std::int64_t sort_order = TRY(single_integer(next));

    // ?11 is bound once and used twice, which makes created_at and updated_at equal on a new shot.
    // Columns not listed, such as title and prompt_text, take the table's defaults.
    TRY(db.execute(
        "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
        "end_paragraph_id, beat_description, framing, style_asset_version_id, "
        "subject_asset_version_id, chosen_generation_id, status, sort_order, created_at, "
        "updated_at, anchor_position) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, NULL, 'anchored', ?10, ?11, ?11, ?12)",
        id, input.project_id, input.file_path, input.start_paragraph_id, input.end_paragraph_id,
        input.beat_description.value_or(""), input.framing.value_or("medium"),
        input.style_asset_version_id, input.subject_asset_version_id, sort_order, now,
        input.anchor_position.value_or("start")));
    return id;
}

// An absent field binds NULL, and COALESCE then keeps the stored value. This means a column cannot
// be set to NULL here; write_shot_clear does that for the subject and location bindings. An empty
// string is not NULL and does overwrite. updated_at moves even when no field is given. The first
// shot_id passed below is for the error message, and the values after it follow ?1 to ?19.
Result<void> write_shot_fields(StoryboardDb& db, const UpdateStoryboardShotInput& input,
                               const Clock& clock) {
    return update_one_shot(
        db,
        "UPDATE storyboard_shots SET title = COALESCE(?1, title), "
        "beat_description = COALESCE(?2, beat_description), "
        "prompt_text = COALESCE(?3, prompt_text), framing = COALESCE(?4, framing), "
        "style_asset_version_id = COALESCE(?5, style_asset_version_id), "
        "subject_asset_version_id = COALESCE(?6, subject_asset_version_id), "
        "subject_reference_image_id = COALESCE(?7, subject_reference_image_id), "
        "location_asset_version_id = COALESCE(?8, location_asset_version_id), "
        "location_reference_image_id = COALESCE(?9, location_reference_image_id), "
        "chosen_generation_id = COALESCE(?10, chosen_generation_id), "
        "style_id = COALESCE(?11, style_id), camera_height = COALESCE(?12, camera_height), "
        "subject_placement = COALESCE(?13, subject_placement), "
        "subject_pose = COALESCE(?14, subject_pose), "
        "subject_scale = COALESCE(?15, subject_scale), "
        "anchor_position = COALESCE(?16, anchor_position), updated_at = ?17 "
        "WHERE id = ?18 AND project_id = ?19",
        input.shot_id, input.title, input.beat_description, input.prompt_text, input.framing,
        input.style_asset_version_id, input.subject_asset_version_id,
        input.subject_reference_image_id, input.location_asset_version_id,
        input.location_reference_image_id, input.chosen_generation_id, input.style_id,
        input.camera_height, input.subject_placement, input.subject_pose, input.subject_scale,
        input.anchor_position, now_text(clock), input.shot_id, input.project_id);
}

// ?1 to ?4 are the subject, subject image, location and location image flags. Clearing a subject
// or location also clears its reference image, while clearing just the image keeps the rest. With
// only subject_image set, ?1 is false and ?2 true: subject_reference_image_id becomes NULL, and
// the version, placement and pose stay. Placement and pose go back to 'none' and '' instead of
// NULL, and the subject's scale is left alone.
Result<void> write_shot_clear(StoryboardDb& db, const ClearStoryboardShotBindingsInput& input,
                              const Clock& clock) {
    return update_one_shot(
        db,
        "UPDATE storyboard_shots SET "
        "subject_asset_version_id = CASE WHEN ?1 THEN NULL ELSE subject_asset_version_id END, "
        "subject_reference_image_id = CASE WHEN ?1 OR ?2 THEN NULL "
        "ELSE subject_reference_image_id END, "
        "subject_placement = CASE WHEN ?1 THEN 'none' ELSE subject_placement END, "
        "subject_pose = CASE WHEN ?1 THEN '' ELSE subject_pose END, "
        "location_asset_version_id = CASE WHEN ?3 THEN NULL ELSE location_asset_version_id END, "
        "location_reference_image_id = CASE WHEN ?3 OR ?4 THEN NULL "
        "ELSE location_reference_image_id END, "
        "updated_at = ?5 WHERE id = ?6 AND project_id = ?7",
        input.shot_id, input.subject, input.subject_image, input.location, input.location_image,
        now_text(clock), input.shot_id, input.project_id);
}

// Both paragraph ids are replaced together, whereas an absent anchor_position keeps the stored
// one. The status is set to 'anchored' whatever it was before.
Result<void> write_shot_anchor(StoryboardDb& db, const UpdateStoryboardShotAnchorInput& input,
                               const Clock& clock) {
    return update_one_shot(
        db,
        "UPDATE storyboard_shots SET start_paragraph_id = ?1, end_paragraph_id = ?2, "
        "anchor_position = COALESCE(?3, anchor_position), status = 'anchored', "
        "updated_at = ?4 WHERE id = ?5 AND project_id = ?6",
        input.shot_id, input.start_paragraph_id, input.end_paragraph_id, input.anchor_position,
        now_text(clock), input.shot_id, input.project_id);
}

Result<std::string> insert_shot_item(StoryboardDb& db, const AddStoryboardShotItemInput& input,
                                     const Clock& clock) {
    // The item row carries a shot id but no project id, so the shot's membership has to be checked
    // before the insert.
    auto exists = TRY(
        db.prepare("SELECT COUNT(*) > 0 FROM storyboard_shots WHERE id = ?1 AND project_id = ?2"));
    TRY(exists.bind_all(input.shot_id, input.project_id));
    if (TRY(single_integer(exists)) == 0) {
        return std::unexpected(
            AppError::not_in_project(fmt::format("shot {} not in project", input.shot_id)));
    }
    const std::string now = now_text(clock);
    std::string id = uuid_v4();

    // Positions count per shot: the first item gets 0, and a shot whose highest position is 2
    // gives 3.
    auto next = TRY(db.prepare(
        "SELECT COALESCE(MAX(sort_order), -1) + 1 FROM storyboard_shot_items WHERE shot_id = ?1"));
    TRY(next.bind(1, input.shot_id));
    const std::int64_t sort_order = TRY(single_integer(next));

    // A new item starts without a reference image and with the role "item" unless one is given.
    // Placement and pose are not listed, so they take the table's defaults.
    TRY(
        db.execute("INSERT INTO storyboard_shot_items (id, shot_id, asset_id, asset_version_id, "
                   "reference_image_id, role, sort_order, created_at) "
                   "VALUES (?1, ?2, ?3, ?4, NULL, ?5, ?6, ?7)",
                   id, input.shot_id, input.asset_id, input.asset_version_id,
                   input.role.value_or("item"), sort_order, now));
    return id;
}

Result<void> write_shot_item(StoryboardDb& db, const UpdateStoryboardShotItemInput& input) {
    // changes() tells only about the latest statement, so this has to run straight after each
    // UPDATE, before another one replaces the count.
    auto require_row = [&]() -> Result<void> {
        if (db.changes() == 0) return std::unexpected(item_not_found(input.item_id));
        return {};
    };
    // A new version drops the stored reference image. Because of the else, a reference image given
    // in the same input is not written: with both set, the item ends with the new version and a
    // NULL image.
    if (input.asset_version_id) {
        TRY(db.execute(
            "UPDATE storyboard_shot_items SET asset_version_id = ?1, reference_image_id = NULL "
            "WHERE id = ?2",
            *input.asset_version_id, input.item_id));
        TRY(require_row());
    } else if (input.reference_image_id) {
        TRY(db.execute("UPDATE storyboard_shot_items SET reference_image_id = ?1 WHERE id = ?2",
                       *input.reference_image_id, input.item_id));
        TRY(require_row());
    }
    // Runs in addition to either branch above. COALESCE keeps whichever of the two fields was not
    // given. If the input holds no field at all, no UPDATE runs and this function succeeds without
    // looking for the item.
    if (input.placement || input.pose) {
        TRY(
            db.execute("UPDATE storyboard_shot_items SET placement = COALESCE(?1, placement), "
                       "pose = COALESCE(?2, pose) WHERE id = ?3",
                       input.placement, input.pose, input.item_id));
        TRY(require_row());
    }
    return {};
}

Result<void> remove_shot_item(StoryboardDb& db, std::string_view project_id,
                              std::string_view item_id) {
    // Items are tied to a project only through their shot, so the subquery is what keeps an item
    // of another project from matching.
    TRY(
        db.execute("DELETE FROM storyboard_shot_items WHERE id = ?1 AND "
                   "shot_id IN (SELECT id FROM storyboard_shots WHERE project_id = ?2)",
                   item_id, project_id));
    if (db.changes() == 0) return std::unexpected(item_not_found(item_id));
    return {};
}

Result<StoryboardShot> load_shot(std::string_view project_id, std::string_view shot_id) {
    auto db = TRY(open_storyboard_db(project_id));
    return load_shot(db, project_id, shot_id);
}

Result<StoryboardShot> load_shot(StoryboardDb& db, std::string_view project_id,
                                 std::string_view shot_id) {
    return select_shot(db, project_id, shot_id);
}

Result<std::vector<StoryboardShot>> list_shots(std::string_view project_id,
                                               const std::optional<std::string>& file_path) {
    auto db = TRY(open_storyboard_db(project_id));
    return list_shots(db, project_id, file_path);
}

Result<std::vector<StoryboardShot>> list_shots(StoryboardDb& db, std::string_view project_id,
                                               const std::optional<std::string>& file_path) {
    const std::string from = "SELECT " + shot_columns() + " FROM storyboard_shots ";
    // sort_order restarts in each file, so a listing of the whole project sorts by file_path
    // first; otherwise the shots of different files would be interleaved.
    auto select = TRY(file_path ? db.prepare(from + "WHERE project_id = ?1 AND file_path = ?2 "
                                                    "ORDER BY sort_order ASC, created_at ASC")
                                : db.prepare(from + "WHERE project_id = ?1 "
                                                    "ORDER BY file_path ASC, sort_order ASC, "
                                                    "created_at ASC"));
    TRY(select.bind(1, project_id));
    // ?2 exists only in the text for a single file, and binding it in the other statement would be
    // an error.
    if (file_path) TRY(select.bind(2, *file_path));
    return collect_rows(select, shot_from_row);
}

// A shot that is unknown or belongs to another project gives an empty list, not an error. rowid
// settles items that share both position and creation time.
Result<std::vector<StoryboardShotItem>> list_shot_items(StoryboardDb& db,
                                                        std::string_view project_id,
                                                        std::string_view shot_id) {
    auto select = TRY(db.prepare("SELECT " + shot_item_columns() +
                                 " FROM storyboard_shot_items WHERE shot_id = ?1 AND shot_id IN "
                                 "(SELECT id FROM storyboard_shots WHERE project_id = ?2) "
                                 "ORDER BY sort_order ASC, created_at ASC, rowid ASC"));
    TRY(select.bind_all(shot_id, project_id));
    return collect_rows(select, shot_item_from_row);
}

Result<StoryboardShot> create_shot(const CreateStoryboardShotInput& input, const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    // The next position is read and taken under one write lock.
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    const std::string id = TRY(insert_shot(db, input, clock));
    TRY(transaction.commit());

    // Read back after the commit, so the result also holds the values the table filled in by
    // default. The freshly made id is enough to find the row.
    auto select =
        TRY(db.prepare("SELECT " + shot_columns() + " FROM storyboard_shots WHERE id = ?1"));
    TRY(select.bind(1, id));
    TRY(first_row(select));
    return shot_from_row(select);
}

Result<StoryboardShot> update_shot(const UpdateStoryboardShotInput& input, const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    TRY(write_shot_fields(db, input, clock));
    // Reading the row again returns the fields that COALESCE kept along with the changed ones.
    return select_shot(db, input.project_id, input.shot_id);
}

Result<StoryboardShot> clear_shot_bindings(const ClearStoryboardShotBindingsInput& input,
                                           const Clock& clock) {
    // With no flag set this is a plain read: updated_at does not move, yet a missing shot is still
    // reported by load_shot.
    if (!input.subject && !input.subject_image && !input.location && !input.location_image) {
        return load_shot(input.project_id, input.shot_id);
    }
    auto db = TRY(open_storyboard_db(input.project_id));
    TRY(write_shot_clear(db, input, clock));
    return select_shot(db, input.project_id, input.shot_id);
}

Result<StoryboardShot> update_shot_anchor(const UpdateStoryboardShotAnchorInput& input,
                                          const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    TRY(write_shot_anchor(db, input, clock));
    return select_shot(db, input.project_id, input.shot_id);
}

Result<StoryboardShot> set_shot_pair_split(std::string_view project_id, std::string_view shot_id,
                                           std::optional<double> split_secs, const Clock& clock) {
    // The finite check is needed beside the comparison, because NaN < 0 is false and would pass.
    // So 0 and 2.5 are accepted, while -0.5, NaN and infinity are refused before the database is
    // opened. nullopt skips the check and stores NULL, which removes the split.
    if (split_secs && (!std::isfinite(*split_secs) || *split_secs < 0)) {
        return std::unexpected(
            AppError::invalid_input("a pair split must be a number of seconds at or above zero"));
    }
    auto db = TRY(open_storyboard_db(project_id));
    TRY(update_one_shot(db,
                        "UPDATE storyboard_shots SET pair_split_secs = ?1, updated_at = ?2 "
                        "WHERE id = ?3 AND project_id = ?4",
                        shot_id, split_secs, now_text(clock), shot_id, project_id));
    return select_shot(db, project_id, shot_id);
}

Result<void> delete_shot(std::string_view project_id, std::string_view shot_id) {
    {
        // The block closes the transaction and the connection before any files are touched.
        auto db = TRY(open_storyboard_db(project_id));
        auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
        TRY(db.execute("DELETE FROM storyboard_shot_items WHERE shot_id = ?1", shot_id));
        TRY(db.execute("DELETE FROM storyboard_shots WHERE id = ?1 AND project_id = ?2", shot_id,
                       project_id));
        // Leaving without a commit rolls the items back too.
        if (db.changes() == 0) return std::unexpected(shot_not_found(shot_id));
        TRY(transaction.commit());
    }
    // Reached only after the commit; on any earlier error the shot keeps its directory.
    remove_shot_generation_dir(project_id, shot_id);
    return {};
}

Result<StoryboardShotItem> add_shot_item(const AddStoryboardShotItemInput& input,
                                         const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    // The shot check, the next position and the insert happen under one write lock.
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    const std::string id = TRY(insert_shot_item(db, input, clock));
    TRY(transaction.commit());
    // The insert leaves some columns to the table, so the full item is read from the row and not
    // assembled from the input.
    return select_item(db, id);
}

Result<StoryboardShotItem> update_shot_item(const UpdateStoryboardShotItemInput& input) {
    auto db = TRY(open_storyboard_db(input.project_id));
    // The binding and the placement change together or not at all.
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    // An error from the second UPDATE returns before the commit, and the first one is rolled back
    // with it.
    TRY(write_shot_item(db, input));
    TRY(transaction.commit());
    // For an input without any field this read is the step that reports an unknown item.
    return select_item(db, input.item_id);
}

Result<void> delete_shot_item(std::string_view project_id, std::string_view item_id) {
    auto db = TRY(open_storyboard_db(project_id));
    // A single DELETE is atomic by itself, so no explicit transaction is opened here.
    return remove_shot_item(db, project_id, item_id);
}

}  // namespace tolvane::storyboard
