/*
 * Keeps the sections that a project's assets are filed in, as rows of asset_categories in the
 * project's SQLite database. Listing, creating, updating, deleting and reordering first call
 * seed_builtin_categories(), so they work on a project that already has its built-in sections.
 * Creating, deleting and reordering then take the write lock with an immediate transaction before
 * they read or change positions and counts. Sections are returned through one shared query, which
 * computes the asset count on each read. TRY passes a failure straight to the caller, so the steps
 * after it do not run.
 */
#include "storyboard/asset_categories.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "infra/time_format.hpp"
#include "infra/unicode_space.hpp"
#include "infra/uuid.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

namespace {

using sqlite::Statement;
using sqlite::Step;
using sqlite::Transaction;

// The views point at string literals and the table is static, so the Builtin pointers that
// missing_builtins() hands out stay valid.
struct Builtin {
    std::string_view label;
    std::string_view icon_key;
    std::string_view base_kind;
};

// The order matters: insert_builtins() numbers the sections in it. A base_kind is compared with
// assets.asset_type in the counting query, so the two spellings must agree.
constexpr std::array<Builtin, 4> BUILTIN_CATEGORIES = {{
    {"Cover Art", "palette", "style"},
    {"Characters", "user", "character"},
    {"Locations", "map-pin", "location"},
    {"Items", "package", "item"},
}};

// One correlated count per section: the assets filed in it and, on a
// built-in, the project's unfiled assets of its base kind.
constexpr std::string_view CATEGORY_SELECT =
    "SELECT c.id, c.project_id, c.label, c.icon_key, c.base_kind, c.is_builtin, c.sort_order, "
    "c.created_at, c.updated_at, (SELECT COUNT(*) FROM assets a WHERE a.project_id = "
    "c.project_id AND (a.category_id = c.id OR (c.is_builtin = 1 AND c.base_kind IS NOT NULL "
    "AND a.category_id IS NULL AND a.asset_type = c.base_kind))) AS asset_count FROM "
    "asset_categories c WHERE c.project_id = ?1";

// These names follow the column order of CATEGORY_SELECT, and category_from_row() reads in that
// order too. A column added to one has to be added at the same place in all three.
constexpr std::array<std::string_view, 10> CATEGORY_COLUMNS = {
    "id",         "project_id", "label",      "icon_key",   "base_kind",
    "is_builtin", "sort_order", "created_at", "updated_at", "asset_count",
};

Result<AssetCategory> category_from_row(const Statement& row) {
    RowReader read(row, CATEGORY_COLUMNS);
    AssetCategory category;
    category.id = TRY(read.text());
    category.project_id = TRY(read.text());
    category.label = TRY(read.text());
    category.icon_key = TRY(read.text());
    category.base_kind = TRY(read.optional_text());
    category.is_builtin = TRY(read.flag());
    category.sort_order = TRY(read.int64());
    category.created_at = TRY(read.text());
    category.updated_at = TRY(read.text());
    category.asset_count = TRY(read.int64());
    return category;
}

AppError empty_label() {
    return AppError::database("section label cannot be empty");
}

// The built-ins the project should get now, in table order: all four when it
// has no section, otherwise only Cover Art when it has no "style" section.
Result<std::vector<const Builtin*>> missing_builtins(StoryboardDb& db,
                                                     std::string_view project_id) {
    static constexpr std::array<std::string_view, 1> COLUMNS = {"base_kind"};
    auto select = TRY(db.prepare("SELECT base_kind FROM asset_categories WHERE project_id = ?1"));
    TRY(select.bind(1, project_id));
    std::vector<std::string> kinds;
    // Counts every section, including those with a NULL base_kind, so a project holding only
    // sections of its own is not taken for a new one.
    std::size_t sections = 0;
    while (TRY(select.step()) == Step::Row) {
        ++sections;
        if (auto kind = TRY(RowReader(select, COLUMNS).optional_text())) kinds.push_back(*kind);
    }
    std::vector<const Builtin*> missing;
    for (const Builtin& builtin : BUILTIN_CATEGORIES) {
        // With sections for "character" and "location" only, "style" is reported missing but
        // "item" is not: apart from "style", a built-in absent from a project that has sections
        // stays absent.
        if (std::ranges::find(kinds, builtin.base_kind) != kinds.end()) continue;
        if (sections == 0 || builtin.base_kind == "style") missing.push_back(&builtin);
    }
    return missing;
}

// Puts the new sections ahead of the existing ones without renumbering those. It reads the lowest
// position and then writes, so the caller must hold the write lock.
Result<void> insert_builtins(StoryboardDb& db, std::string_view project_id,
                             const std::vector<const Builtin*>& builtins, const Clock& clock) {
    static constexpr std::array<std::string_view, 1> COLUMNS = {"min_sort_order"};
    const std::string now = rfc3339_utc(clock.now());
    auto lowest =
        TRY(db.prepare("SELECT MIN(sort_order) FROM asset_categories WHERE project_id = ?1"));
    TRY(lowest.bind(1, project_id));
    // MIN without GROUP BY yields one row even for a project with no sections; its value is then
    // NULL and numbering starts at 0.
    TRY(first_row(lowest));
    std::int64_t position = 0;
    if (!lowest.is_null(0)) {
        // Leaves just enough room below the lowest position: one built-in before a lowest of 0
        // gets -1, so positions may be negative.
        position =
            TRY(RowReader(lowest, COLUMNS).int64()) - static_cast<std::int64_t>(builtins.size());
    }
    for (const Builtin* builtin : builtins) {
        TRY(
            db.execute("INSERT INTO asset_categories (id, project_id, label, icon_key, base_kind, "
                       "is_builtin, sort_order, created_at, updated_at, schema_version) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7, ?7, 1)",
                       uuid_v4(), project_id, builtin->label, builtin->icon_key, builtin->base_kind,
                       position++, now));
    }
    return {};
}

}  // namespace

// Can be called repeatedly, since a project that lacks nothing is left unchanged. It may begin a
// transaction of its own, and SQLite does not nest them, so call it before beginning another on
// the same connection.
Result<void> seed_builtin_categories(StoryboardDb& db, std::string_view project_id,
                                     const Clock& clock) {
    // Checked first without the write lock: nearly always nothing is missing.
    if (TRY(missing_builtins(db, project_id)).empty()) return {};
    auto transaction = TRY(Transaction::begin_immediate(db));
    // Another connection may have seeded while this one waited for the lock.
    const auto missing = TRY(missing_builtins(db, project_id));
    if (missing.empty()) return {};
    TRY(insert_builtins(db, project_id, missing, clock));
    return transaction.commit();
}

Result<AssetCategory> load_category(StoryboardDb& db, std::string_view project_id,
                                    std::string_view category_id) {
    // CATEGORY_SELECT ends inside its WHERE clause, so a further condition can simply be appended.
    // The project condition stays in force: an id from another project finds no row.
    auto select = TRY(db.prepare(std::string(CATEGORY_SELECT) + " AND c.id = ?2"));
    TRY(select.bind_all(project_id, category_id));
    TRY(first_row(select));
    return category_from_row(select);
}

Result<std::vector<AssetCategory>> list_categories(std::string_view project_id,
                                                   const Clock& clock) {
    auto db = TRY(open_storyboard_db(project_id));
    return list_categories(db, project_id, clock);
}

Result<std::vector<AssetCategory>> list_categories(StoryboardDb& db, std::string_view project_id,
                                                   const Clock& clock) {
    TRY(seed_builtin_categories(db, project_id, clock));
    // The creation time settles the order of sections that share a position, which can happen
    // after a reorder that names only some of them.
    auto select = TRY(
        db.prepare(std::string(CATEGORY_SELECT) + " ORDER BY c.sort_order ASC, c.created_at ASC"));
    TRY(select.bind(1, project_id));
    return collect_rows(select, category_from_row);
}

Result<AssetCategory> create_asset_category(const CreateAssetCategoryInput& input,
                                            const Clock& clock) {
    // The label is checked before the database is opened, so a blank one causes no seeding. The
    // view points into input.label and makes no copy.
    const std::string_view label = trim_unicode_space(input.label);
    if (label.empty()) return std::unexpected(empty_label());
    auto db = TRY(open_storyboard_db(input.project_id));
    TRY(seed_builtin_categories(db, input.project_id, clock));
    const std::string now = rfc3339_utc(clock.now());
    const std::string id = uuid_v4();
    // A missing icon and one made only of spaces both end up as an empty view, which the insert
    // below replaces with "shapes".
    const std::string_view icon =
        input.icon_key ? trim_unicode_space(*input.icon_key) : std::string_view{};

    // The next position is read and taken under one write lock.
    auto transaction = TRY(Transaction::begin_immediate(db));
    // MAX over no rows is NULL, so the first section gets -1 + 1 = 0; after positions 0 to 3 the
    // next is 4.
    auto next = TRY(db.prepare(
        "SELECT COALESCE(MAX(sort_order), -1) + 1 FROM asset_categories WHERE project_id = ?1"));
    TRY(next.bind(1, input.project_id));
    const std::int64_t position = TRY(single_integer(next));

    // With base_kind NULL and is_builtin 0, the section counts only assets filed in it by id,
    // never unfiled ones.
    TRY(db.execute(
        "INSERT INTO asset_categories (id, project_id, label, icon_key, base_kind, is_builtin, "
        "sort_order, created_at, updated_at, schema_version) "
        "VALUES (?1, ?2, ?3, ?4, NULL, 0, ?5, ?6, ?6, 1)",
        id, input.project_id, label, icon.empty() ? std::string_view("shapes") : icon, position,
        now));
    TRY(transaction.commit());
    // Read back through the shared query so that the result has the same form as a listed section,
    // computed count included.
    return load_category(db, input.project_id, id);
}

Result<AssetCategory> update_asset_category(const UpdateAssetCategoryInput& input,
                                            const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    TRY(seed_builtin_categories(db, input.project_id, clock));
    // Supplies the values to keep for the fields the input leaves out, as the UPDATE writes both
    // label and icon.
    const AssetCategory current = TRY(load_category(db, input.project_id, input.id));

    std::string label = current.label;
    // A label that is given but blank is an error, whereas a blank icon further down is ignored
    // and the current one kept.
    if (input.label) {
        label = trim_unicode_space(*input.label);
        if (label.empty()) return std::unexpected(empty_label());
    }
    std::string icon_key = current.icon_key;
    if (input.icon_key && !trim_unicode_space(*input.icon_key).empty())
        icon_key = trim_unicode_space(*input.icon_key);

    TRY(
        db.execute("UPDATE asset_categories SET label = ?1, icon_key = ?2, updated_at = ?3 "
                   "WHERE id = ?4 AND project_id = ?5",
                   label, icon_key, rfc3339_utc(clock.now()), input.id, input.project_id));
    return load_category(db, input.project_id, input.id);
}

Result<void> delete_asset_category(std::string_view project_id, std::string_view category_id,
                                   const Clock& clock) {
    auto db = TRY(open_storyboard_db(project_id));
    TRY(seed_builtin_categories(db, project_id, clock));
    // The count and the deletion see one state, so an asset filed meanwhile
    // by another connection is never left in a deleted section.
    auto transaction = TRY(Transaction::begin_immediate(db));
    const AssetCategory category = TRY(load_category(db, project_id, category_id));
    // On a built-in the count includes the project's unfiled assets of its base kind, so
    // Characters with one unfiled character is refused even if nothing was filed there by hand.
    if (category.asset_count > 0) {
        return std::unexpected(AppError::database(fmt::format(
            "cannot delete section '{}' — it still has {} asset(s). Move or delete them first.",
            category.label, category.asset_count)));
    }
    // Being built-in is not enough to be refused here: the base kind must also parse as an asset
    // type. This applies to empty sections too.
    if (category.is_builtin && category.base_kind && parse_asset_type(*category.base_kind)) {
        return std::unexpected(AppError::database(
            fmt::format("cannot delete section '{}' — it is the built-in section of {} assets",
                        category.label, *category.base_kind)));
    }
    TRY(db.execute("DELETE FROM asset_categories WHERE id = ?1 AND project_id = ?2", category_id,
                   project_id));
    return transaction.commit();
}

Result<void> reorder_asset_categories(const ReorderAssetCategoriesInput& input,
                                      const Clock& clock) {
    auto db = TRY(open_storyboard_db(input.project_id));
    TRY(seed_builtin_categories(db, input.project_id, clock));
    const std::string now = rfc3339_utc(clock.now());
    auto transaction = TRY(Transaction::begin_immediate(db));
    // Numbers the listed sections from 0 in the order given, and sections not listed keep their
    // positions. With A, B, C at 0, 1, 2, a list of only C puts C at 0 beside A.
    std::int64_t position = 0;
    for (const std::string& id : input.ordered_ids) {
        // An id with no row in this project changes nothing but still uses up a number. A repeated
        // id keeps its last place: for A, B, A the result is B at 1 and A at 2.
        TRY(
            db.execute("UPDATE asset_categories SET sort_order = ?1, updated_at = ?2 "
                       "WHERE id = ?3 AND project_id = ?4",
                       position++, now, id, input.project_id));
    }
    // The new positions become visible to other connections together, so no half-finished order is
    // seen.
    return transaction.commit();
}

}  // namespace tolvane::storyboard
