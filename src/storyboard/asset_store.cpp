/*
 * Reads assets with their version history by folding one joined query into nested records, and
 * writes them through statements that the public operations wrap in transactions. Reads by asset
 * and by project share the same query and folding, so both give the same shape and order. The
 * helpers that take a connection begin no transaction, so a caller can combine them with other
 * writes. Create and update commit first and then load the asset again, so the result reflects the
 * stored rows.
 */
#include "storyboard/asset_store.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "infra/json/codec.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "storyboard/asset_rows.hpp"
#include "storyboard/asset_writes.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

namespace {

using sqlite::Statement;
using sqlite::Step;

// asset_from_row reads these in order, one column per read, so a column added or moved here must
// change there too. The id has to stay first because read_assets peeks at it before anything else.
constexpr std::array<std::string_view, 7> ASSET_COLUMN_NAMES = {
    "id",         "project_id", "asset_type",  "current_version_id",
    "created_at", "updated_at", "category_id",
};

// The order version_from_row follows. It differs from the field order of AssetVersion: shot_prompt
// comes last here. The joined query and the plain version queries both select from this list.
constexpr std::array<std::string_view, 15> VERSION_COLUMN_NAMES = {
    "id",
    "asset_id",
    "version_number",
    "name",
    "description",
    "visual_reference_prompt",
    "tags",
    "lora_binding",
    "change_note",
    "supersedes_version_id",
    "created_at",
    "template_enabled",
    "template_fields",
    "label",
    "shot_prompt",
};

// Index of the version id in a joined row. Seven asset columns occupy 0 to 6, so it is 7, and it
// shifts by itself when an asset column is added.
constexpr int VERSION_FIRST_COLUMN = static_cast<int>(ASSET_COLUMN_NAMES.size());

const std::string& version_columns() {
    static const std::string text = column_list(VERSION_COLUMN_NAMES);
    return text;
}

// Every asset row with every one of its versions, one row per version (an
// asset without versions gives one row whose version columns are NULL). The
// rows of one asset are adjacent and newest version first; `where` selects
// the assets by ?1.
std::string assets_query(std::string_view where) {
    // The cur join serves only the sort by current name; the versions themselves come from v. a.id
    // breaks ties: without it, two assets with equal name and creation time could mix their rows,
    // and read_assets would split them. The condition is pasted into the SQL, so pass fixed text
    // and bind the value to ?1.
    return fmt::format(
        "SELECT {}, {} FROM assets a "
        "LEFT JOIN asset_versions cur ON cur.id = a.current_version_id "
        "LEFT JOIN asset_versions v ON v.asset_id = a.id "
        "WHERE {} "
        "ORDER BY COALESCE(cur.name, '') ASC, a.created_at DESC, a.id ASC, "
        "v.version_number DESC",
        column_list(ASSET_COLUMN_NAMES, "a."), column_list(VERSION_COLUMN_NAMES, "v."), where);
}

// `first` is where the version id sits in the row: 7 in the joined query, 0 when versions are
// selected alone. The first column that cannot be read ends the whole record with its error.
Result<AssetVersion> version_from_row(const Statement& row, int first) {
    RowReader read(row, VERSION_COLUMN_NAMES, first);
    AssetVersion version;
    version.id = TRY(read.text());
    version.asset_id = TRY(read.text());
    version.version_number = TRY(read.int32());
    version.name = TRY(read.text());
    version.description = TRY(read.text());
    version.visual_reference_prompt = TRY(read.text());
    // Unlike the other columns, tags that do not parse become an empty list instead of failing the
    // row.
    version.tags = tags_from_json(TRY(read.text()));
    version.lora_binding = TRY(read.optional_text());
    version.change_note = TRY(read.text());
    version.supersedes_version_id = TRY(read.optional_text());
    version.created_at = TRY(read.text());
    version.template_enabled = TRY(read.flag());
    version.template_fields = TRY(read.optional_text());
    version.label = TRY(read.text());
    version.shot_prompt = TRY(read.text());
    return version;
}

// Reads only the asset's own columns; versions stays empty for read_assets to fill.
Result<Asset> asset_from_row(const Statement& row) {
    RowReader read(row, ASSET_COLUMN_NAMES);
    Asset asset;
    asset.id = TRY(read.text());
    asset.project_id = TRY(read.text());
    const std::string type = TRY(read.text());
    asset.asset_type = TRY(parse_asset_type(type));
    asset.current_version_id = TRY(read.optional_text());
    asset.created_at = TRY(read.text());
    asset.updated_at = TRY(read.text());
    asset.category_id = TRY(read.optional_text());
    return asset;
}

// Folds the rows of assets_query into assets, in row order.
Result<std::vector<Asset>> read_assets(Statement& select) {
    std::vector<Asset> assets;
    while (TRY(select.step()) == Step::Row) {
        // Comparing with the last asset alone is enough because the rows of one asset are
        // adjacent. Rows (A, v2), (A, v1), (B, v1) give A with two versions, then B with one: the
        // second row finds A already at the back and only adds its version.
        const std::string id = TRY(RowReader(select, ASSET_COLUMN_NAMES).text());
        if (assets.empty() || assets.back().id != id) assets.push_back(TRY(asset_from_row(select)));
        // A NULL version id means the join matched no version, so the asset keeps an empty list.
        if (!select.is_null(VERSION_FIRST_COLUMN)) {
            assets.back().versions.push_back(TRY(version_from_row(select, VERSION_FIRST_COLUMN)));
        }
    }
    return assets;
}

constexpr std::array<std::string_view, 1> REFERENCE_FILE_COLUMNS = {"image_path"};

}  // namespace

// The inverse of asset_type_text, with an exact match: "Character" is refused. A new enumerator
// must join this list as well, or stored rows of that kind would fail to load.
Result<AssetType> parse_asset_type(std::string_view text) {
    for (AssetType type : {AssetType::Character, AssetType::Location, AssetType::Item}) {
        if (asset_type_text(type) == text) return type;
    }
    return std::unexpected(AppError::database(fmt::format("unknown asset type '{}'", text)));
}

std::vector<std::string> tags_from_json(std::string_view text) {
    auto tags = json::from_text<std::vector<std::string>>(text);
    return tags ? std::move(*tags) : std::vector<std::string>{};
}

Result<std::string> tags_to_json(const std::vector<std::string>& tags) {
    return json::to_text(tags);
}

Result<Asset> load_asset(StoryboardDb& db, std::string_view asset_id) {
    auto select = TRY(db.prepare(assets_query("a.id = ?1")));
    TRY(select.bind(1, asset_id));
    // Every row carries the same asset id, so the fold gives one asset or none.
    auto assets = TRY(read_assets(select));
    if (assets.empty()) return std::unexpected(no_rows_error());
    return std::move(assets.front());
}

Result<AssetVersion> load_asset_version(StoryboardDb& db, std::string_view version_id) {
    auto select =
        TRY(db.prepare("SELECT " + version_columns() + " FROM asset_versions WHERE id = ?1"));
    TRY(select.bind(1, version_id));
    // Moves the statement onto its row before any column is read; a missing version ends here with
    // an error.
    TRY(first_row(select));
    return version_from_row(select, 0);
}

// Does not check that the asset exists, unlike load_asset.
Result<std::vector<AssetVersion>> load_asset_versions(StoryboardDb& db, std::string_view asset_id) {
    auto select = TRY(db.prepare("SELECT " + version_columns() +
                                 " FROM asset_versions WHERE asset_id = ?1 "
                                 "ORDER BY version_number DESC"));
    TRY(select.bind(1, asset_id));
    return collect_rows(select, [](const Statement& row) { return version_from_row(row, 0); });
}

Result<Asset> get_asset(std::string_view project_id, std::string_view asset_id) {
    auto db = TRY(open_storyboard_db(project_id));
    return query_asset(db, project_id, asset_id);
}

Result<Asset> query_asset(StoryboardDb& db, std::string_view project_id,
                          std::string_view asset_id) {
    Asset asset = TRY(load_asset(db, asset_id));
    // Ownership is tested after loading, so an unknown id reports missing rows and not a wrong
    // project.
    if (asset.project_id != project_id) return std::unexpected(asset_of_other_project());
    return asset;
}

Result<std::vector<Asset>> list_assets(std::string_view project_id) {
    auto db = TRY(open_storyboard_db(project_id));
    return query_assets(db, project_id);
}

Result<std::vector<Asset>> query_assets(StoryboardDb& db, std::string_view project_id) {
    auto select = TRY(db.prepare(assets_query("a.project_id = ?1")));
    TRY(select.bind(1, project_id));
    return read_assets(select);
}

// Writes three statements that belong together, so the caller must hold a transaction; otherwise a
// failure midway could leave an asset without its version.
Result<std::string> insert_asset(StoryboardDb& db, const CreateAssetInput& input,
                                 const Clock& clock) {
    // One clock reading serves every timestamp, so the asset and its first version carry the same
    // time.
    const std::string now = rfc3339_utc(clock.now());
    std::string asset_id = uuid_v4();
    const std::string version_id = uuid_v4();
    // Encoded before the first insert, so a failure here has written nothing.
    const std::string tags = TRY(tags_to_json(input.tags));
    // The two rows refer to each other, so the asset goes in first without a current version, and
    // the last update fills the pointer once the version exists.
    TRY(db.execute(
        "INSERT INTO assets (id, project_id, asset_type, category_id, current_version_id, "
        "created_at, updated_at, schema_version) VALUES (?1, ?2, ?3, ?4, NULL, ?5, ?5, 1)",
        asset_id, input.project_id, asset_type_text(input.asset_type), input.category_id, now));
    TRY(db.execute(
        "INSERT INTO asset_versions (id, asset_id, version_number, name, description, "
        "visual_reference_prompt, tags, lora_binding, change_note, supersedes_version_id, "
        "created_at, schema_version, shot_prompt) "
        "VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7, '', NULL, ?8, 1, ?9)",
        version_id, asset_id, input.name, input.description, input.visual_reference_prompt, tags,
        input.lora_binding, now, input.shot_prompt));
    TRY(db.execute("UPDATE assets SET current_version_id = ?1, updated_at = ?2 WHERE id = ?3",
                   version_id, now, asset_id));
    return asset_id;
}

Result<void> check_asset_of_project(StoryboardDb& db, std::string_view project_id,
                                    std::string_view asset_id) {
    const auto owner = TRY(find_asset_project(db, asset_id));
    if (!owner) return std::unexpected(no_rows_error());
    if (*owner != project_id) return std::unexpected(asset_of_other_project());
    return {};
}

Result<void> write_asset_current_version(StoryboardDb& db, const UpdateAssetInput& input,
                                         const Clock& clock) {
    TRY(check_asset_of_project(db, input.project_id, input.asset_id));
    // Ownership is still checked without a version id, but nothing is written and updated_at
    // stays.
    if (!input.current_version_id) return {};
    // Matching both ids makes an unknown version and a version of another asset give the same zero
    // count, and so the same error.
    auto member =
        TRY(db.prepare("SELECT COUNT(*) FROM asset_versions WHERE id = ?1 AND asset_id = ?2"));
    TRY(member.bind_all(*input.current_version_id, input.asset_id));
    if (TRY(single_integer(member)) == 0) {
        return std::unexpected(AppError::not_in_project("version does not belong to this asset"));
    }
    TRY(db.execute("UPDATE assets SET current_version_id = ?1, updated_at = ?2 WHERE id = ?3",
                   *input.current_version_id, rfc3339_utc(clock.now()), input.asset_id));
    return {};
}

Result<Asset> create_asset(const CreateAssetInput& input, const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    const std::string asset_id = TRY(insert_asset(db, input, clock));
    TRY(transaction.commit());
    return load_asset(db, asset_id);
}

Result<Asset> update_asset(const UpdateAssetInput& input, const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    // Nothing will be written, so this path avoids taking the write lock.
    if (!input.current_version_id) {
        TRY(check_asset_of_project(db, input.project_id, input.asset_id));
        return load_asset(db, input.asset_id);
    }
    // The membership check and the write see one state: a version deleted by
    // another connection in between never becomes current.
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    TRY(write_asset_current_version(db, input, clock));
    TRY(transaction.commit());
    return load_asset(db, input.asset_id);
}

Result<void> delete_asset(std::string_view project_id, std::string_view asset_id) {
    std::vector<std::string> files;
    {
        // The block ends the transaction and the connection before any file is touched.
        auto db = TRY(open_storyboard_db(project_id));
        auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
        const auto owner = TRY(find_asset_project(db, asset_id));
        if (!owner) return {};  // never there: nothing to delete
        if (*owner != project_id) return std::unexpected(asset_of_other_project());

        // The paths must be gathered now, since the delete below removes the rows that hold them.
        auto select =
            TRY(db.prepare("SELECT r.image_path FROM asset_reference_images r "
                           "JOIN asset_versions v ON v.id = r.asset_version_id "
                           "WHERE v.asset_id = ?1 AND r.image_path IS NOT NULL"));
        TRY(select.bind(1, asset_id));
        while (TRY(select.step()) == Step::Row) {
            files.push_back(TRY(RowReader(select, REFERENCE_FILE_COLUMNS).text()));
        }

        // Must run before the delete: the subqueries look up the asset's versions, which would no
        // longer be found afterwards. In an SQL UPDATE the CASE tests see the values from before
        // the statement, so clearing subject_asset_version_id does not disturb the other subject
        // columns. Each slot is tested alone: a shot whose subject is this asset but whose
        // location is another loses only its subject fields.
        TRY(db.execute(
            "UPDATE storyboard_shots SET "
            "subject_reference_image_id = CASE WHEN subject_asset_version_id IN "
            "(SELECT id FROM asset_versions WHERE asset_id = ?1) THEN NULL "
            "ELSE subject_reference_image_id END, "
            "subject_placement = CASE WHEN subject_asset_version_id IN "
            "(SELECT id FROM asset_versions WHERE asset_id = ?1) THEN 'none' "
            "ELSE subject_placement END, "
            "subject_pose = CASE WHEN subject_asset_version_id IN "
            "(SELECT id FROM asset_versions WHERE asset_id = ?1) THEN '' ELSE subject_pose END, "
            "subject_asset_version_id = CASE WHEN subject_asset_version_id IN "
            "(SELECT id FROM asset_versions WHERE asset_id = ?1) THEN NULL "
            "ELSE subject_asset_version_id END, "
            "location_reference_image_id = CASE WHEN location_asset_version_id IN "
            "(SELECT id FROM asset_versions WHERE asset_id = ?1) THEN NULL "
            "ELSE location_reference_image_id END, "
            "location_asset_version_id = CASE WHEN location_asset_version_id IN "
            "(SELECT id FROM asset_versions WHERE asset_id = ?1) THEN NULL "
            "ELSE location_asset_version_id END, "
            "style_asset_version_id = CASE WHEN style_asset_version_id IN "
            "(SELECT id FROM asset_versions WHERE asset_id = ?1) THEN NULL "
            "ELSE style_asset_version_id END "
            "WHERE project_id = ?2",
            asset_id, project_id));
        TRY(db.execute("DELETE FROM assets WHERE id = ?1 AND project_id = ?2", asset_id,
                       project_id));
        TRY(transaction.commit());
    }
    // Reached only after a successful commit, so a failed deletion leaves the files in place for
    // the rows that still name them.
    remove_reference_files(project_id, files);
    return {};
}

}  // namespace tolvane::storyboard
