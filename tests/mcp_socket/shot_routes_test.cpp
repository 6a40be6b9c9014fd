// The shot routes on a real project: listings and their anchoring status,
// stills and image-run entries; the upsert's refusals in their order, its
// writes (fields, range, clears, the item list) and a failed write that leaves all as it was; the
// delete of a shot and of one still.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storyboard_fixture.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

// The refusal's members sit at the top level of the body. A body that is not JSON makes parse
// throw, which fails the test.
Json error_of(const testing::HttpReply& reply) {
    return Json::parse(reply.body);
}

TEST_F(StoryboardBridgeTest, ListingWithoutShotsIsEmptyAndBadQueriesGetTheUsage) {
    EXPECT_EQ(call("GET", "/v1/storyboard/shots?project_id=" + m_project).body, R"({"shots":[]})");
    // In turn: no parameters, a file_path without project_id, a project_id given twice, and an
    // include_generations of "1", a value that is refused rather than read as true. All four get
    // the same usage message.
    for (const std::string& query : std::vector<std::string>{
             "", "file_path=scene.md", "project_id=" + m_project + "&project_id=" + m_project,
             "project_id=" + m_project + "&include_generations=1"}) {
        const auto reply = call("GET", "/v1/storyboard/shots?" + query);
        EXPECT_EQ(reply.status, 400) << query;
        EXPECT_EQ(error_of(reply)["message"],
                  "list_shots needs a project_id, plus an optional file_path or shot_id.");
    }
    // A well-formed query naming an unknown project or shot is a 404, unlike the malformed ones
    // above. The shot's refusal carries the id that was asked for.
    EXPECT_EQ(call("GET", "/v1/storyboard/shots?project_id=missing").status, 404);
    const auto unknown =
        call("GET", "/v1/storyboard/shots?project_id=" + m_project + "&shot_id=nope");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(error_of(unknown)["data"], Json({{"shot_id", "nope"}}));
    // Reading, refused or not, sends no change notification.
    EXPECT_TRUE(m_host->changes().empty());
}

// A path where no document can be has no shots, as a path where none is:
// one that runs through a file is no refusal.
TEST_F(StoryboardBridgeTest, ListingAPathWhereNoDocumentIsIsEmpty) {
    // The project needs a shot and a real notes.md: an empty answer then comes from the file
    // filter and not from an empty project, and "notes.md/one.md" really runs through a file.
    make_shot();
    write_document("notes.md", "Text.\n");
    for (const std::string path : {"missing.md", "notes.md/one.md", "notes.md/a/b.md"}) {
        const auto reply =
            call("GET", "/v1/storyboard/shots?project_id=" + m_project + "&file_path=" + path);
        EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
        EXPECT_EQ(reply.body, R"({"shots":[]})") << path;
    }
}

TEST_F(StoryboardBridgeTest, ListingSelectsByShotThenFileAndTellsAnchoredFromOrphaned) {
    const std::string first = make_shot();
    const auto other = write_document("other.md", "Elsewhere.\n");
    // No shot_id in this body, so it creates a second shot in other.md instead of moving the
    // first.
    const auto moved = post_shot({{"file_path", "other.md"},
                                  {"start_paragraph_id", other[0]},
                                  {"end_paragraph_id", other[0]}});
    const std::string second = Json::parse(moved.body)["shots"][0]["shot_id"];
    const std::string base = "/v1/storyboard/shots?project_id=" + m_project;

    // Keeps the order of the answer, so the comparisons below check sorting as well as selection.
    auto ids_of = [&](const std::string& query) {
        std::vector<std::string> ids;
        const Json listed = Json::parse(call("GET", base + query).body);
        for (const auto& shot : listed["shots"]) {
            ids.push_back(shot["shot_id"]);
        }
        return ids;
    };
    // The shot in other.md comes first although it was created last, so the listing is not in
    // creation order.
    EXPECT_EQ(ids_of(""), (std::vector{second, first}));
    EXPECT_EQ(ids_of("&file_path=scene.md"), std::vector{first});
    // shot_id wins over file_path: the second shot is in other.md and is still found. An empty
    // shot_id, as in the next line, counts as not given and leaves the file filter in force.
    EXPECT_EQ(ids_of("&file_path=scene.md&shot_id=" + second), std::vector{second});
    EXPECT_EQ(ids_of("&file_path=scene.md&shot_id="), std::vector{first});

    // A shot made with nothing but its range answers with default words and an empty item list,
    // while members that have no value are left out instead of being null.
    const Json listed = Json::parse(call("GET", base + "&shot_id=" + first).body)["shots"][0];
    EXPECT_EQ(listed["status"], "anchored");
    EXPECT_EQ(listed["framing"], "none");
    EXPECT_EQ(listed["anchor_position"], "start");
    EXPECT_EQ(listed["items"], Json::array());
    EXPECT_FALSE(listed.contains("generations"));
    EXPECT_FALSE(listed.contains("pending_job"));
    EXPECT_FALSE(listed.contains("chosen_generation_id"));

    // Rewriting the document without its first paragraph leaves the shot orphaned.
    write_document("scene.md", "Second beat.\n\nThird beat.\n");
    // No request touched the shot between the two listings, so its status follows the document's
    // present paragraphs.
    EXPECT_EQ(Json::parse(call("GET", base + "&shot_id=" + first).body)["shots"][0]["status"],
              "orphaned");
}

TEST_F(StoryboardBridgeTest, ListingWithGenerationsCarriesStillsAndTheRunEntry) {
    const std::string shot = make_shot();
    const std::string query =
        "/v1/storyboard/shots?project_id=" + m_project + "&include_generations=true";
    // With generations asked for, a shot without stills has an empty array, but one without a run
    // has no pending_job member at all.
    Json listed = Json::parse(call("GET", query).body)["shots"][0];
    EXPECT_EQ(listed["generations"], Json::array());
    EXPECT_FALSE(listed.contains("pending_job"));

    // The times are plain text that only has to sort: "t2" is the later one, so g-new is expected
    // first.
    insert_generation(shot, "g-old", "error", "t1");
    insert_generation(shot, "g-new", "rendered", "t2");
    // Stands for a render that failed before it had a file; the check at the end expects no
    // image_path for it.
    run_sql("UPDATE storyboard_shot_generations SET image_path = NULL WHERE id = 'g-old'");
    struct Case {
        RunOutcome outcome;
        Json expected;
    };
    // The outcomes are stored one after the other under the same key, so each pass also shows that
    // a new outcome replaces the one before. Only the failure carries an error code and a message.
    const Case cases[] = {
        {RunRunning{}, {{"status", "running"}}},
        {RunFailed{"invalid_input", "Prompt is empty."},
         {{"status", "failed"}, {"error_code", "invalid_input"}, {"message", "Prompt is empty."}}},
        {RunSucceeded{}, {{"status", "done"}}},
    };
    for (const auto& c : cases) {
        m_runs.finish(RunKind::ShotImage, run_key(m_project, shot), c.outcome);
        listed = Json::parse(call("GET", query).body)["shots"][0];
        EXPECT_EQ(listed["pending_job"], c.expected);
    }
    // `listed` still holds the answer of the last pass through the loop.
    ASSERT_EQ(listed["generations"].size(), 2u);
    EXPECT_EQ(listed["generations"][0]["generation_id"], "g-new");
    // The start of the path depends on where the run keeps its data, so only the shot's folder,
    // the file name and the leading slash are checked.
    EXPECT_TRUE(
        std::string(listed["generations"][0]["image_path"]).ends_with("/" + shot + "/g-new.png"));
    EXPECT_EQ(std::string(listed["generations"][0]["image_path"]).front(), '/');
    EXPECT_FALSE(listed["generations"][1].contains("image_path"));
}

// One refused upsert. `message_start` is compared as a prefix, so an empty one accepts any
// message. A null `data` demands that the answer has no data member, and does not mean that data
// goes unchecked.
struct Refusal {
    std::string name;
    Json body;  // project_id and, for a change, shot_id are added
    bool change;
    int status;
    std::string message_start;
    Json data;  // null: no data
};

// The fixture is already a GoogleTest test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UpsertRefusals : public StoryboardBridgeTest,
                       public ::testing::WithParamInterface<Refusal> {};

// Sends one row's body against a project holding one shot, compares the refusal, then compares the
// shot table and the notifications with their state before the call.
TEST_P(UpsertRefusals, AreAnsweredInOrderAndWriteNothing) {
    const Refusal& c = GetParam();
    // Made for the creating cases too: the updated_at query has no WHERE and relies on there being
    // exactly one shot.
    const std::string shot = make_shot();
    const std::string shots_before = scalar("SELECT COUNT(*) FROM storyboard_shots");
    const std::string updated_before = scalar("SELECT updated_at FROM storyboard_shots");
    // Paragraph placeholders name the document's real ids.
    std::string text = c.body.dump();
    // The replacement works on the dumped text, so a placeholder is found at any depth of the
    // body. "$p1" is also the beginning of "$p10", so the marks are only distinct for indexes 0 to
    // 9.
    for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
        const std::string mark = "$p" + std::to_string(i);
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
            text.replace(at, mark.size(), m_paragraphs[i]);
        }
    }
    Json body = Json::parse(text);
    // shot_id is what turns the same kind of body from a creation into a change.
    if (c.change) body["shot_id"] = shot;
    const auto reply = post_shot(body);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    const Json error = error_of(reply);
    EXPECT_TRUE(std::string(error["message"]).starts_with(c.message_start)) << error["message"];
    if (c.data.is_null())
        EXPECT_FALSE(error.contains("data")) << reply.body;
    else
        EXPECT_EQ(error["data"], c.data);
    // The count catches a shot that was created anyway, and updated_at catches a write to the
    // existing one.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shots"), shots_before);
    EXPECT_EQ(scalar("SELECT updated_at FROM storyboard_shots"), updated_before);
    EXPECT_TRUE(m_host->changes().empty());
}

// Placeholders stand in for the ids because the case table is built before any fixture has written
// a document.
const Json RANGE = {
    {"file_path", "scene.md"}, {"start_paragraph_id", "$p0"}, {"end_paragraph_id", "$p1"}};

// Merges top-level members only, with `extra` winning: with(RANGE, {{"file_path", "gone.md"}})
// keeps both paragraph marks and changes the file. `base` is taken by value, so RANGE itself stays
// as it is.
Json with(Json base, const Json& extra) {
    for (auto it = extra.begin(); it != extra.end(); ++it) base[it.key()] = it.value();
    return base;
}

// An empty string counts as a given value: it collides with a clear, is looked up as a version id,
// and is refused as a chosen still on creation. " End " is trimmed before it is checked, but its
// capital is not forgiven, and data shows the trimmed word. When both ends are missing, the start
// is the one named. The names become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Checks, UpsertRefusals,
    ::testing::Values(
        Refusal{"AnchorWord",
                with(RANGE, {{"anchor_position", " End "}}),
                false,
                400,
                "A shot's anchor_position",
                {{"anchor_position", "End"}}},
        Refusal{"SetAndClear",
                {{"clear", {{"subject", true}}}, {"subject_reference_image_id", ""}},
                true,
                400,
                "One upsert_shot call can either set",
                nullptr},
        Refusal{"SlotVersion",
                with(RANGE, {{"style_asset_version_id", ""}}),
                false,
                404,
                "That asset has no version",
                {{"version_id", ""}}},
        Refusal{"ItemAsset",
                {{"items", {{{"asset_id", "ghost"}}}}},
                true,
                404,
                "No asset with that id",
                {{"asset_id", "ghost"}}},
        Refusal{"CreateWithClear", with(RANGE, {{"clear", {{"location", true}}}}), false, 400,
                "A new shot has nothing bound", nullptr},
        Refusal{"CreateWithPin", with(RANGE, {{"chosen_generation_id", ""}}), false, 400,
                "A shot being created has no generated images", nullptr},
        Refusal{"CreateWithoutRange",
                {{"file_path", "scene.md"}, {"start_paragraph_id", "$p0"}},
                false,
                400,
                "Creating a shot needs the file",
                nullptr},
        Refusal{"MissingFile",
                with(RANGE, {{"file_path", "gone.md"}}),
                false,
                404,
                "",
                {{"file_path", "gone.md"}}},
        Refusal{"LeavesProject", with(RANGE, {{"file_path", "../x.md"}}), false, 400, "", nullptr},
        Refusal{"MissingEnd",
                with(RANGE, {{"end_paragraph_id", "gone"}}),
                false,
                400,
                "That paragraph id is not in the file",
                {{"file_path", "scene.md"}, {"paragraph_id", "gone"}}},
        Refusal{"MissingStartFirst",
                with(RANGE, {{"start_paragraph_id", "gone1"}, {"end_paragraph_id", "gone2"}}),
                false,
                400,
                "That paragraph id",
                {{"file_path", "scene.md"}, {"paragraph_id", "gone1"}}},
        Refusal{"OtherDocument",
                {{"file_path", "other.md"}},
                true,
                400,
                "A shot can't be moved to a different file",
                nullptr},
        Refusal{"HalfRange",
                {{"end_paragraph_id", "$p1"}},
                true,
                400,
                "Re-anchoring a shot needs both ends",
                nullptr},
        Refusal{"PinWithoutSlot",
                {{"subject_reference_image_id", "r1"}},
                true,
                400,
                "Pinning a reference image needs the matching slot bound",
                nullptr}),
    [](const auto& param_info) { return param_info.param.name; });

// Two lookups inside a valid body fail here, and each refusal names the missing id together with
// the shot or version it was looked for under.
TEST_F(StoryboardBridgeTest, UnknownStillAndPinNameTheirIds) {
    const std::string shot = make_shot();
    const storyboard::Asset hero = make_asset("Hero");
    const std::string version = *hero.current_version_id;
    // The image is attached to this version, which makes ref-1 a valid pin for it while ref-2
    // stays unknown.
    insert_reference_image(version, "ref-1");
    const auto chosen = post_shot({{"shot_id", shot}, {"chosen_generation_id", "g-x"}});
    EXPECT_EQ(error_of(chosen)["data"], Json({{"generation_id", "g-x"}, {"shot_id", shot}}));
    // The slot is bound in the same call as its pin, so the pin is held against the version in the
    // body. The refused call is then repeated with ref-1 and goes through.
    const auto pin = post_shot({{"shot_id", shot},
                                {"subject_asset_version_id", version},
                                {"subject_reference_image_id", "ref-2"}});
    EXPECT_EQ(pin.status, 404);
    EXPECT_EQ(error_of(pin)["data"],
              Json({{"asset_version_id", version}, {"reference_image_id", "ref-2"}}));
    const auto pinned = post_shot({{"shot_id", shot},
                                   {"subject_asset_version_id", version},
                                   {"subject_reference_image_id", "ref-1"}});
    ASSERT_EQ(pinned.status, 200) << pinned.body;
    EXPECT_EQ(Json::parse(pinned.body)["shots"][0]["subject_reference_image_id"], "ref-1");
    // A failed render's still may be chosen too.
    insert_generation(shot, "g-err", "error");
    EXPECT_EQ(post_shot({{"shot_id", shot}, {"chosen_generation_id", "g-err"}}).status, 200);
}

TEST_F(StoryboardBridgeTest, CreatingAnswersTheStoredShotAndNotifies) {
    // A clear flag of false clears nothing and is accepted on creation, where a true one is
    // refused. The padded " end " is stored as "end".
    const auto reply = post_shot(with(
        range_body(),
        {{"anchor_position", " end "}, {"title", "Opening"}, {"clear", {{"subject", false}}}}));
    ASSERT_EQ(reply.status, 0 + 200) << reply.body;
    const Json shot = Json::parse(reply.body)["shots"][0];
    EXPECT_EQ(shot["anchor_position"], "end");
    EXPECT_EQ(shot["title"], "Opening");
    EXPECT_EQ(shot["start_paragraph_id"], m_paragraphs[0]);
    EXPECT_EQ(shot["end_paragraph_id"], m_paragraphs[1]);
    EXPECT_EQ(shot["status"], "anchored");
    // One creation gives exactly one entry, made of the project id and ":shots".
    EXPECT_EQ(m_host->changes(), std::vector<std::string>{m_project + ":shots"});
}

TEST_F(StoryboardBridgeTest,
       ChangingFieldsRangeAndClearsWritesThemAndNotifiesEvenWhenNothingChanged) {
    const std::string shot = make_shot();
    // A body with no field to change is still a valid upsert and still notifies. The single entry
    // expected below also shows that make_shot leaves none behind.
    const auto same = post_shot({{"shot_id", shot}});
    ASSERT_EQ(same.status, 200);
    EXPECT_EQ(m_host->changes(), std::vector<std::string>{m_project + ":shots"});

    const storyboard::Asset place = make_asset("Harbour");
    insert_reference_image(*place.current_version_id, "ref-h");
    // Binds the location and its pin together, so that the next call has a pin to clear while the
    // slot stays bound.
    ASSERT_EQ(post_shot({{"shot_id", shot},
                         {"location_asset_version_id", *place.current_version_id},
                         {"location_reference_image_id", "ref-h"}})
                  .status,
              200);
    // "./scene.md" names the same document and is not taken for a move to another file. The range
    // runs from paragraph 2 back to paragraph 1 and is stored in that order, neither refused nor
    // swapped.
    const auto changed = post_shot({{"shot_id", shot},
                                    {"file_path", "./scene.md"},
                                    {"start_paragraph_id", m_paragraphs[2]},
                                    {"end_paragraph_id", m_paragraphs[1]},
                                    {"beat_description", ""},
                                    {"clear", {{"location_image", true}}}});
    ASSERT_EQ(changed.status, 200) << changed.body;
    const Json entry = Json::parse(changed.body)["shots"][0];
    EXPECT_EQ(entry["start_paragraph_id"], m_paragraphs[2]);
    EXPECT_EQ(entry["end_paragraph_id"], m_paragraphs[1]);
    EXPECT_EQ(entry["location_asset_version_id"], *place.current_version_id);
    // Clearing location_image removes the pin alone; the bound version checked just above stays.
    EXPECT_FALSE(entry.contains("location_reference_image_id"));
    // An upsert's answer is the shot without its stills.
    EXPECT_FALSE(entry.contains("generations"));
}

TEST_F(StoryboardBridgeTest, ItemListIsReplacedReusingRowsWhereItCan) {
    const std::string shot = make_shot();
    const storyboard::Asset lamp = make_asset("Lamp");
    const storyboard::Asset cat = make_asset("Cat");
    const storyboard::Asset rope = make_asset("Rope");
    // Checks the status on the way, so every use of it also asserts that the upsert was accepted.
    auto items_of = [](const testing::HttpReply& reply) {
        EXPECT_EQ(reply.status, 200) << reply.body;
        return Json::parse(reply.body)["shots"][0]["items"];
    };
    // The braces matter: a list in which each element is a pair starting with a string becomes a
    // JSON object, anything else an array. Hence the extra pair around each asset_id, which makes
    // `items` an array of objects.
    const Json first = items_of(post_shot({{"shot_id", shot},
                                           {"items",
                                            {{{"asset_id", lamp.id}},
                                             {{"asset_id", cat.id}, {"role", " subject "}},
                                             {{"asset_id", rope.id}}}}}));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1]["role"], "subject");
    // An item sent without a version is bound to the asset's current one.
    EXPECT_EQ(first[0]["asset_version_id"], *lamp.current_version_id);
    // The pin is written straight to the row, so finding it again after the next upsert proves
    // that the row was kept and not deleted and inserted anew.
    run_sql("UPDATE storyboard_shot_items SET reference_image_id = 'pin' WHERE asset_id = '" +
            lamp.id + "'");

    // Lamp unchanged keeps its id and pin, cat's role change re-adds it last,
    // rope is dropped.
    const Json second = items_of(post_shot(
        {{"shot_id", shot}, {"items", {{{"asset_id", cat.id}}, {{"asset_id", lamp.id}}}}}));
    // The request names cat first, yet lamp leads the answer: a reused row keeps its place, and
    // new rows follow it. Cat was sent without a role, which means "item" and so differs from its
    // stored "subject".
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]["item_id"], first[0]["item_id"]);
    EXPECT_EQ(second[0]["reference_image_id"], "pin");
    EXPECT_EQ(second[1]["asset_id"], cat.id);
    EXPECT_EQ(second[1]["role"], "item");
    EXPECT_NE(second[1]["item_id"], first[1]["item_id"]);

    // The next three upserts are refused for an asset listed twice, an unknown role and a version
    // that belongs to another asset. Each answer's data names the asset at fault.
    const auto repeated =
        post_shot({{"shot_id", shot}, {"items", {{{"asset_id", cat.id}}, {{"asset_id", cat.id}}}}});
    EXPECT_EQ(repeated.status, 400);
    EXPECT_EQ(error_of(repeated)["data"], Json({{"asset_id", cat.id}}));
    const auto role =
        post_shot({{"shot_id", shot}, {"items", {{{"asset_id", cat.id}, {"role", "prop"}}}}});
    EXPECT_EQ(error_of(role)["data"], Json({{"asset_id", cat.id}, {"role", "prop"}}));
    const auto version = post_shot(
        {{"shot_id", shot},
         {"items", {{{"asset_id", cat.id}, {"asset_version_id", *lamp.current_version_id}}}}});
    EXPECT_EQ(version.status, 404);
    EXPECT_EQ(error_of(version)["data"],
              Json({{"asset_id", cat.id}, {"version_id", *lamp.current_version_id}}));
    // Leaving `items` out keeps the list, so the two rows are still there, untouched by the three
    // refusals. An empty array, sent next, removes them all.
    EXPECT_EQ(items_of(post_shot({{"shot_id", shot}})).size(), 2u);

    EXPECT_EQ(items_of(post_shot({{"shot_id", shot}, {"items", Json::array()}})), Json::array());
}

// A write that fails half way through an upsert leaves the project as it was:
// no new shot, no changed field, no notification.
TEST_F(StoryboardBridgeTest, AnUpsertWhoseItemWriteFailsChangesNothing) {
    // The asset and the shot are made before the trigger exists, so only the upserts under test
    // run into it.
    const storyboard::Asset lamp = make_asset("Lamp");
    const std::string shot = make_shot();
    run_sql(
        "CREATE TRIGGER refuse_items BEFORE INSERT ON storyboard_shot_items "
        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");

    // Creating the shot has nothing wrong with it apart from its item, so a count of one, the shot
    // from make_shot, shows that the new shot did not survive the failed item.
    const auto created = post_shot(with(range_body(), {{"items", {{{"asset_id", lamp.id}}}}}));
    EXPECT_EQ(created.status, 500) << created.body;
    EXPECT_FALSE(error_of(created).contains("data")) << created.body;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shots"), "1");

    const auto changed =
        post_shot({{"shot_id", shot}, {"title", "Renamed"}, {"items", {{{"asset_id", lamp.id}}}}});
    EXPECT_EQ(changed.status, 500) << changed.body;
    // make_shot gives no title, so an empty one means that "Renamed" was undone along with the
    // item.
    EXPECT_EQ(scalar("SELECT title FROM storyboard_shots WHERE id = '" + shot + "'"), "");
    EXPECT_TRUE(m_host->changes().empty());
}

// The answer is read inside the upsert's transaction: a shot that cannot be
// read back is no half-done upsert the agent is told failed.
TEST_F(StoryboardBridgeTest, AnUpsertWhoseAnswerCannotBeReadChangesNothing) {
    const storyboard::Asset lamp = make_asset("Lamp");
    const std::string shot = make_shot();
    // The insert itself succeeds here, unlike with a trigger that aborts. It then leaves a blob
    // where the reader expects text, so the failure first appears when the answer is put together.
    run_sql(
        "CREATE TRIGGER spoil_items AFTER INSERT ON storyboard_shot_items "
        "BEGIN UPDATE storyboard_shot_items SET created_at = X'00' WHERE id = NEW.id; END");

    const auto created = post_shot(with(range_body(), {{"items", {{{"asset_id", lamp.id}}}}}));
    EXPECT_EQ(created.status, 500) << created.body;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shots"), "1");

    const auto changed =
        post_shot({{"shot_id", shot}, {"title", "Renamed"}, {"items", {{{"asset_id", lamp.id}}}}});
    EXPECT_EQ(changed.status, 500) << changed.body;
    EXPECT_EQ(scalar("SELECT title FROM storyboard_shots WHERE id = '" + shot + "'"), "");
    // The item rows were written without error before the answer failed, so finding none shows
    // that they were rolled back too.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shot_items"), "0");
    EXPECT_TRUE(m_host->changes().empty());
}

TEST_F(StoryboardBridgeTest, DeletingAStillOrTheShot) {
    const std::string shot = make_shot();
    const std::string other = make_shot();
    // Each shot gets a still of its own, which lets g2 serve as an existing id that belongs to the
    // wrong shot.
    insert_generation(shot, "g1", "rendered");
    insert_generation(other, "g2", "rendered");
    ASSERT_EQ(post_shot({{"shot_id", shot}, {"chosen_generation_id", "g1"}}).status, 200);
    // Drops the entry left by choosing g1, so that only deletions are counted from here on.
    m_host->clear();
    // Takes the body by value to add the project id; the DELETE route reads its ids from a JSON
    // body and not from the query.
    auto remove = [&](Json body) {
        body["project_id"] = m_project;
        return call("DELETE", "/v1/storyboard/shots", body.dump());
    };

    // g2 exists, but under the other shot, and is answered as not found instead of being deleted.
    const auto foreign = remove({{"shot_id", shot}, {"generation_id", "g2"}});
    EXPECT_EQ(foreign.status, 404);
    EXPECT_EQ(error_of(foreign)["data"], Json({{"generation_id", "g2"}, {"shot_id", shot}}));
    // An empty id names no still and never widens into deleting the shot.
    const auto empty = remove({{"shot_id", shot}, {"generation_id", ""}});
    EXPECT_EQ(empty.status, 400);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shots"), "2");
    EXPECT_TRUE(m_host->changes().empty());

    const auto still = remove({{"shot_id", shot}, {"generation_id", "g1"}});
    EXPECT_EQ(still.body, R"({"deleted":true})");
    // The one left is g2, the other shot's still.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shot_generations"), "1");
    // g1 was the chosen still, so deleting it must also empty the shot's choice. COALESCE turns
    // the null into a text that can be compared.
    EXPECT_EQ(
        scalar("SELECT COALESCE(chosen_generation_id, 'none') FROM storyboard_shots WHERE id = '" +
               shot + "'"),
        "none");

    // Without a generation_id the shot itself is deleted, and a second attempt finds nothing.
    EXPECT_EQ(remove({{"shot_id", other}}).body, R"({"deleted":true})");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shots"), "1");
    EXPECT_EQ(remove({{"shot_id", other}}).status, 404);
    // Two entries for two successful deletions, one of a still and one of a shot; the three
    // refused calls added none.
    EXPECT_EQ(m_host->changes(),
              (std::vector<std::string>{m_project + ":shots", m_project + ":shots"}));
    // A body without a shot_id is refused as malformed, before an unknown project could make it a
    // 404.
    EXPECT_EQ(call("DELETE", "/v1/storyboard/shots", R"({"project_id":"x"})").status, 400);
}

}  // namespace
}  // namespace tolvane::mcp_socket
