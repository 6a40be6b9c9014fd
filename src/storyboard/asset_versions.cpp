/*
 * Keeps the numbered versions of an asset and the pointer in assets.current_version_id that picks
 * one of them. The functions in the unnamed namespace look up owners, numbers and the pointer, and
 * do the shared writes. The write_ functions combine them on a connection and transaction that the
 * caller holds, while the other public operations open their own connection and read the result
 * back at the end. Checks come before the writes they guard, and the pointer is moved only once
 * its new target exists.
 */
#include "storyboard/asset_versions.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "storyboard/asset_rows.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/asset_writes.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

namespace {

using sqlite::Step;
using sqlite::Transaction;

// A version with what its asset row says about it.
struct VersionOwner {
    std::string project_id;
    std::optional<std::string> current_version_id;
    std::string asset_id;
    std::int32_t version_number = 0;

    // False as well when the asset has no current version at all.
    bool is_current(std::string_view version_id) const {
        return current_version_id && *current_version_id == version_id;
    }
};

// Column names for the reader, in the order of the SELECT list in find_version_owner; the reads
// there follow the same order, so a change to one needs the others changed too.
constexpr std::array<std::string_view, 4> OWNER_COLUMNS = {"project_id", "current_version_id",
                                                           "asset_id", "version_number"};

// None when there is no such version, or its asset row is missing.
Result<std::optional<VersionOwner>> find_version_owner(StoryboardDb& db,
                                                       std::string_view version_id) {
    auto select =
        TRY(db.prepare("SELECT a.project_id, a.current_version_id, v.asset_id, v.version_number "
                       "FROM asset_versions v JOIN assets a ON a.id = v.asset_id WHERE v.id = ?1"));
    TRY(select.bind(1, version_id));
    if (TRY(select.step()) == Step::Done) return std::nullopt;
    RowReader read(select, OWNER_COLUMNS);
    VersionOwner owner;
    owner.project_id = TRY(read.text());
    owner.current_version_id = TRY(read.optional_text());
    owner.asset_id = TRY(read.text());
    owner.version_number = TRY(read.int32());
    return owner;
}

// For operations where an unknown version is an error. Deleting and editing the current version
// call find_version_owner directly, because a missing version is an ordinary outcome there.
Result<VersionOwner> version_owner(StoryboardDb& db, std::string_view version_id) {
    auto owner = TRY(find_version_owner(db, version_id));
    if (!owner) return std::unexpected(no_rows_error());
    return std::move(*owner);
}

// The current version of an asset of the project; the asset must exist.
Result<std::optional<std::string>> current_version_of(StoryboardDb& db, std::string_view project_id,
                                                      std::string_view asset_id) {
    static constexpr std::array<std::string_view, 2> COLUMNS = {"project_id", "current_version_id"};
    auto select =
        TRY(db.prepare("SELECT project_id, current_version_id FROM assets WHERE id = ?1"));
    TRY(select.bind(1, asset_id));
    TRY(first_row(select));
    RowReader read(select, COLUMNS);
    // Also serves as the project check for create and snapshot. An unknown asset has already
    // failed in first_row, so this error means the asset exists but under another project.
    if (TRY(read.text()) != project_id) return std::unexpected(asset_of_other_project());
    return TRY(read.optional_text());
}

// One above the highest number present, so gaps are not filled: versions 1, 2 and 4 give 5, and an
// asset with no versions gives 1. A deleted highest number is given out again: after 3 is deleted
// from 1, 2, 3 the next is 3. Call it in the transaction that inserts the row, or two writers
// could be given the same number.
Result<std::int32_t> next_version_number(StoryboardDb& db, std::string_view asset_id) {
    static constexpr std::array<std::string_view, 1> COLUMNS = {"next_version_number"};
    auto select = TRY(db.prepare(
        "SELECT COALESCE(MAX(version_number), 0) + 1 FROM asset_versions WHERE asset_id = ?1"));
    TRY(select.bind(1, asset_id));
    TRY(first_row(select));
    return RowReader(select, COLUMNS).int32();
}

AppError not_current() {
    return AppError::database(
        "only the current version can be updated; past versions are immutable");
}

AppError version_of_other_project() {
    return AppError::not_in_project("version does not belong to this project");
}

// Every content field of the version, and the asset's updated_at.
Result<void> write_version_content(StoryboardDb& db, const UpdateAssetVersionInput& input,
                                   std::string_view now) {
    // Encoded before the first UPDATE, so a failure here has written nothing. This function checks
    // neither ownership nor currency; callers must have established that version_id is the current
    // version of asset_id.
    const std::string tags = TRY(tags_to_json(input.tags));
    TRY(db.execute(
        "UPDATE asset_versions SET name = ?1, description = ?2, visual_reference_prompt = ?3, "
        "tags = ?4, lora_binding = ?5, change_note = ?6, shot_prompt = ?7 WHERE id = ?8",
        input.name, input.description, input.visual_reference_prompt, tags, input.lora_binding,
        input.change_note, input.shot_prompt, input.version_id));
    return db.execute("UPDATE assets SET updated_at = ?1 WHERE id = ?2", now, input.asset_id);
}

// Does not check that the version belongs to the asset. The callers here pass an id they have just
// inserted, or selected, for that same asset.
Result<void> move_current(StoryboardDb& db, const std::optional<std::string>& version_id,
                          std::string_view now, std::string_view asset_id) {
    return db.execute("UPDATE assets SET current_version_id = ?1, updated_at = ?2 WHERE id = ?3",
                      version_id, now, asset_id);
}

}  // namespace

Result<AssetVersion> create_asset_version(const CreateAssetVersionInput& input,
                                          const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    const std::string now = rfc3339_utc(clock.now());
    const std::string id = uuid_v4();
    const std::string tags = TRY(tags_to_json(input.tags));

    // The immediate transaction takes SQLite's write lock before the reads below, so no other
    // writer can change the current version or add a number between those reads and the insert.
    auto transaction = TRY(Transaction::begin_immediate(db));
    // Must be read before move_current, or the new version would be recorded as superseding
    // itself. It is none when the asset has no current version, and the new row then supersedes
    // nothing.
    const auto superseded = TRY(current_version_of(db, input.project_id, input.asset_id));
    const std::int32_t number = TRY(next_version_number(db, input.asset_id));
    TRY(db.execute(
        "INSERT INTO asset_versions (id, asset_id, version_number, name, description, "
        "visual_reference_prompt, tags, lora_binding, change_note, supersedes_version_id, "
        "created_at, schema_version, shot_prompt) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 1, ?12)",
        id, input.asset_id, number, input.name, input.description, input.visual_reference_prompt,
        tags, input.lora_binding, input.change_note, superseded, now, input.shot_prompt));
    // After the insert, so the pointer names a row that exists.
    TRY(move_current(db, id, now, input.asset_id));
    TRY(transaction.commit());
    return load_asset_version(db, id);
}

Result<AssetVersion> update_asset_version(const UpdateAssetVersionInput& input,
                                          const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    const std::string now = rfc3339_utc(clock.now());

    auto transaction = TRY(Transaction::begin_immediate(db));
    const VersionOwner owner = TRY(version_owner(db, input.version_id));
    // The project alone is not enough: a version of another asset in the same project would have
    // its content changed while updated_at moved on the asset named in the input.
    if (owner.project_id != input.project_id || owner.asset_id != input.asset_id) {
        return std::unexpected(
            AppError::not_in_project("version does not belong to this project/asset"));
    }
    // Checked under the same write lock as the update, so a version superseded by another writer
    // just before is refused and its content stays as it was.
    if (!owner.is_current(input.version_id)) return std::unexpected(not_current());
    TRY(write_version_content(db, input, now));
    TRY(transaction.commit());
    return load_asset_version(db, input.version_id);
}

Result<std::optional<std::string>> write_current_version_edit(StoryboardDb& db,
                                                              const CurrentVersionEdit& edit,
                                                              const Clock& clock) {
    const auto current = TRY(current_version_of(db, edit.project_id, edit.asset_id));
    if (!current) return std::nullopt;
    // A pointer to a version that is gone names no current version either.
    if (!TRY(find_version_owner(db, *current))) return std::nullopt;
    // The shared write sets every content field, so the fields not being edited must be filled
    // from the stored row. With name "A" and description "d" stored, an edit giving only name "B"
    // writes "B" and "d". An empty string counts as given and clears the field; only none keeps
    // it. The LoRA binding is not part of an edit and is carried over.
    AssetVersion stored = TRY(load_asset_version(db, *current));
    TRY(write_version_content(
        db,
        {.project_id = edit.project_id,
         .asset_id = edit.asset_id,
         .version_id = *current,
         .name = edit.name.value_or(std::move(stored.name)),
         .description = edit.description.value_or(std::move(stored.description)),
         .visual_reference_prompt =
             edit.visual_reference_prompt.value_or(std::move(stored.visual_reference_prompt)),
         .shot_prompt = edit.shot_prompt.value_or(std::move(stored.shot_prompt)),
         .tags = edit.tags.value_or(std::move(stored.tags)),
         .lora_binding = std::move(stored.lora_binding),
         .change_note = edit.change_note.value_or(std::move(stored.change_note))},
        rfc3339_utc(clock.now())));
    return current;
}

Result<void> write_version_label(StoryboardDb& db, const UpdateAssetVersionLabelInput& input) {
    // The lookup turns an unknown id into an error; the UPDATE alone would match no row and still
    // succeed.
    const VersionOwner owner = TRY(version_owner(db, input.version_id));
    if (owner.project_id != input.project_id) return std::unexpected(version_of_other_project());
    TRY(db.execute("UPDATE asset_versions SET label = ?1 WHERE id = ?2", input.label,
                   input.version_id));
    return {};
}

// Freezes the current version under a label and continues in a copy. With v2 current and v3 the
// next number, v2 gets input.label, v3 is inserted with v2's content and v2's id as the version it
// supersedes, and the pointer moves to v3.
Result<std::string> write_snapshot(StoryboardDb& db, const SnapshotAssetVersionInput& input,
                                   const Clock& clock) {
    const std::string now = rfc3339_utc(clock.now());
    std::string id = uuid_v4();
    const auto outgoing = TRY(current_version_of(db, input.project_id, input.asset_id));
    if (!outgoing) {
        return std::unexpected(AppError::database("asset has no current version to snapshot"));
    }
    // Labels the version being left behind; the copy below takes a literal empty label, so it does
    // not inherit this one.
    TRY(db.execute("UPDATE asset_versions SET label = ?1 WHERE id = ?2", input.label, *outgoing));
    const std::int32_t number = TRY(next_version_number(db, input.asset_id));
    // The copy is made by the database, so every copied column keeps its
    // stored value exactly, the prompt-kit payload included.
    TRY(db.execute(
        "INSERT INTO asset_versions (id, asset_id, version_number, name, description, "
        "visual_reference_prompt, tags, lora_binding, change_note, supersedes_version_id, "
        "created_at, schema_version, template_enabled, template_fields, label, shot_prompt, "
        "promptkit_json) "
        "SELECT ?1, ?2, ?3, name, description, visual_reference_prompt, tags, lora_binding, '', "
        "id, ?4, 1, template_enabled, template_fields, '', shot_prompt, promptkit_json "
        "FROM asset_versions WHERE id = ?5",
        id, input.asset_id, number, now, *outgoing));
    // INSERT ... SELECT adds nothing, without an error, when the source row is gone. Stopping here
    // keeps the pointer from moving to an id that was never inserted.
    if (db.changes() == 0) return std::unexpected(no_rows_error());
    TRY(move_current(db, id, now, input.asset_id));
    return id;
}

Result<std::optional<AssetVersion>> edit_current_asset_version(const CurrentVersionEdit& edit,
                                                               const Clock& clock) {
    auto db = TRY(open_storyboard_db(edit.project_id));
    auto transaction = TRY(Transaction::begin_immediate(db));
    const auto edited = TRY(write_current_version_edit(db, edit, clock));
    // Nothing has been written in this case, so there is nothing to commit.
    if (!edited) return std::nullopt;
    TRY(transaction.commit());
    return TRY(load_asset_version(db, *edited));
}

Result<AssetVersion> update_asset_version_label(const UpdateAssetVersionLabelInput& input) {
    auto db = TRY(open_storyboard_db(input.project_id));
    TRY(write_version_label(db, input));
    return load_asset_version(db, input.version_id);
}

Result<AssetVersion> snapshot_asset_version(const SnapshotAssetVersionInput& input,
                                            const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    auto transaction = TRY(Transaction::begin_immediate(db));
    const std::string id = TRY(write_snapshot(db, input, clock));
    TRY(transaction.commit());
    return load_asset_version(db, id);
}

Result<void> delete_asset_version(const DeleteAssetVersionInput& input, const Clock& clock) {
    static constexpr std::array<std::string_view, 1> FILE_COLUMNS = {"image_path"};
    static constexpr std::array<std::string_view, 1> NEXT_COLUMNS = {"id"};
    // Declared outside the block so the paths outlive the transaction and connection, which end
    // with it before any file is touched.
    std::vector<std::string> files;
    {
        auto db = TRY(open_storyboard_db(input.project_id));
        auto transaction = TRY(Transaction::begin_immediate(db));
        const auto owner = TRY(find_version_owner(db, input.version_id));
        if (!owner) return {};  // nothing by that id: nothing to delete
        if (owner->project_id != input.project_id) {
            return std::unexpected(version_of_other_project());
        }
        // Refused whether or not v1 is current. The check comes after the project check, so a
        // version of another project gets that error instead.
        if (owner->version_number == 1) {
            return std::unexpected(AppError::invalid_input(
                "v1 cannot be deleted — it's the asset's permanent origin"));
        }

        // Collected before the DELETE, since the cascade takes these rows with it and the paths
        // could not be found afterwards.
        auto select =
            TRY(db.prepare("SELECT image_path FROM asset_reference_images "
                           "WHERE asset_version_id = ?1 AND image_path IS NOT NULL"));
        TRY(select.bind(1, input.version_id));
        while (TRY(select.step()) == Step::Row) {
            files.push_back(TRY(RowReader(select, FILE_COLUMNS).text()));
        }

        // The pointer moves before the row goes, so it does not name a deleted version. With v1,
        // v2 and v3, deleting a current v3 makes v2 current, and deleting a current v2 makes v3
        // current. If another version is current, the pointer and updated_at stay as they are.
        if (owner->is_current(input.version_id)) {
            // Without a successor the asset would be left with no current
            // version, which no client may see: refuse and roll back instead.
            auto next =
                TRY(db.prepare("SELECT id FROM asset_versions WHERE asset_id = ?1 AND id != ?2 "
                               "ORDER BY version_number DESC LIMIT 1"));
            TRY(next.bind_all(owner->asset_id, input.version_id));
            if (TRY(next.step()) == Step::Done) {
                return std::unexpected(
                    AppError::database("asset has no other version to make current"));
            }
            const std::string successor = TRY(RowReader(next, NEXT_COLUMNS).text());
            TRY(move_current(db, successor, rfc3339_utc(clock.now()), owner->asset_id));
        }
        TRY(db.execute("DELETE FROM asset_versions WHERE id = ?1", input.version_id));
        TRY(transaction.commit());
    }
    // Removing a file cannot be rolled back, so it waits for the commit; a failed delete leaves
    // the rows with their files still in place.
    remove_reference_files(input.project_id, files);
    return {};
}

Result<AssetVersion> update_asset_version_template_state(
    const UpdateAssetVersionTemplateStateInput& input) {
    auto db = TRY(open_storyboard_db(input.project_id));
    // Done before the transaction, so a malformed request never takes the write lock. Only the
    // syntax is checked: the parsed value is dropped and the text is stored as given. The check
    // applies even when template mode is being switched off, and an empty string skips it.
    if (input.template_fields && !input.template_fields->empty()) {
        if (auto parsed = json::parse(*input.template_fields); !parsed) {
            return std::unexpected(AppError::invalid_input("template_fields is not valid JSON: " +
                                                           parsed.error().display()));
        }
    }
    auto transaction = TRY(Transaction::begin_immediate(db));
    const VersionOwner owner = TRY(version_owner(db, input.version_id));
    if (owner.project_id != input.project_id) return std::unexpected(version_of_other_project());
    if (!owner.is_current(input.version_id)) return std::unexpected(not_current());
    // Switching the mode off discards any fields sent along and clears the stored ones; switching
    // it on without fields clears them too.
    const std::optional<std::string> fields =
        input.template_enabled ? input.template_fields : std::nullopt;
    TRY(db.execute(
        "UPDATE asset_versions SET template_enabled = ?1, template_fields = ?2 WHERE id = ?3",
        input.template_enabled, fields, input.version_id));
    TRY(transaction.commit());
    return load_asset_version(db, input.version_id);
}

}  // namespace tolvane::storyboard
