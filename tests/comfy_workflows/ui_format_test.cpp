// The editor-format document of small API graphs: node order and editor ids
// (colliding numeric ids included), sockets, widgets and their values, links,
// layout, the digest stamp, and the refusals in the order they are checked.

#include "comfy_workflows/ui_format.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

constexpr std::string_view SHA = "ab12";

json api(std::string type, json inputs = json::object(), std::string title = "") {
    json out{{"class_type", std::move(type)}, {"inputs", std::move(inputs)}};
    if (!title.empty()) out["_meta"] = {{"title", std::move(title)}};
    return out;
}

// An input value that reads another node's output, as [source node id, output slot]. The id is
// JSON and not a string so that a case can also pass a number, as link(5) does below.
json link(json id, int slot = 0) {
    return json::array({std::move(id), slot});
}

// A socket-only class with one output, used wherever the class does not matter.
const json PLAIN = {{"input", {{"optional", {{"in", json::array({"ANY"})}}}}}, {"output", {"ANY"}}};

// For cases where conversion must succeed. A failure is recorded with EXPECT_TRUE, since the
// ASSERT macros can't be used in a function that returns a value, and the caller then gets a null
// JSON, whose members can't be read.
json convert(const json& graph, const json& schemas) {
    auto document = api_to_ui_document(graph, schemas, SHA);
    // The streamed error() is evaluated only when the check fails, so it is not called on a result
    // that holds a document.
    EXPECT_TRUE(document.has_value()) << document.error();
    return document.value_or(json());
}

std::vector<std::uint64_t> editor_ids(const json& document) {
    std::vector<std::uint64_t> out;
    for (const json& node : document["nodes"]) out.push_back(node["id"]);
    return out;
}

// With no nodes both last ids are 0. Keys come out in alphabetical order because nlohmann's
// default object is a sorted map, which is what keeps a comparison of dumped text stable.
TEST(UiDocument, EmptyGraphIsTheBareDocument) {
    const json document = convert(json::object(), json::object());
    EXPECT_EQ(document.dump(),
              R"({"config":{},"extra":{"tolvane":{"sourceSha256":"ab12"}},"groups":[],)"
              R"("last_link_id":0,"last_node_id":0,"links":[],"nodes":[],"version":0.4})");
}

TEST(UiDocument, PinsASmallGraph) {
    // Load names only its first output, so the second takes its type, "CLIP", as its name. Its
    // "ckpt" declares a list of choices in place of a type, which becomes the type "COMBO".
    const json schemas = {
        {"Load",
         {{"input", {{"required", {{"ckpt", json::array({json::array({"a", "b"})})}}}}},
          {"output", {"MODEL", "CLIP"}},
          {"output_name", {"model"}}}},
        {"Save", {{"input", {{"required", {{"images", json::array({"MODEL"})}}}}}}},
    };
    // Save reads slot 1 of Load. The expected link [1,1,1,2,0,"CLIP"] is link id, source node,
    // source slot, target node, target input index and type. That type is the source output's,
    // while the input entry keeps the declared "MODEL"; the two need not agree.
    const json graph = {
        {"1", api("Load", {{"ckpt", "b"}}, "Load it")},
        {"2", api("Save", {{"images", link("1", 1)}}, "tol:output")},
    };
    const json document = convert(graph, schemas);
    EXPECT_EQ(document.dump(2), R"({
  "config": {},
  "extra": {
    "tolvane": {
      "sourceSha256": "ab12"
    }
  },
  "groups": [],
  "last_link_id": 1,
  "last_node_id": 2,
  "links": [
    [
      1,
      1,
      1,
      2,
      0,
      "CLIP"
    ]
  ],
  "nodes": [
    {
      "flags": {},
      "id": 1,
      "inputs": [
        {
          "link": null,
          "localized_name": "ckpt",
          "name": "ckpt",
          "type": "COMBO",
          "widget": {
            "name": "ckpt"
          }
        }
      ],
      "mode": 0,
      "order": 0,
      "outputs": [
        {
          "links": [],
          "localized_name": "model",
          "name": "model",
          "slot_index": 0,
          "type": "MODEL"
        },
        {
          "links": [
            1
          ],
          "localized_name": "CLIP",
          "name": "CLIP",
          "slot_index": 1,
          "type": "CLIP"
        }
      ],
      "pos": [
        40,
        60
      ],
      "properties": {
        "Node name for S&R": "Load"
      },
      "size": [
        320,
        104
      ],
      "title": "Load it",
      "type": "Load",
      "widgets_values": [
        "b"
      ]
    },
    {
      "flags": {},
      "id": 2,
      "inputs": [
        {
          "link": 1,
          "localized_name": "images",
          "name": "images",
          "type": "MODEL"
        }
      ],
      "mode": 0,
      "order": 1,
      "outputs": [],
      "pos": [
        420,
        60
      ],
      "properties": {
        "Node name for S&R": "Save"
      },
      "size": [
        320,
        78
      ],
      "title": "tol:output",
      "type": "Save",
      "widgets_values": []
    }
  ],
  "version": 0.4
})");
}

struct IdCase {
    std::string what;
    std::vector<std::string> ids;
    std::vector<std::string> order;
    std::vector<std::uint64_t> editor_ids;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's description
// when it fails, not a dump of its bytes.
void PrintTo(const IdCase& c, std::ostream* out) {
    *out << c.what;
}

class EditorIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(EditorIds, FollowTheNodeOrder) {
    json graph = json::object();
    // Each node's title repeats its graph key, because an editor id alone can't tell which node it
    // came from once ids are positional.
    for (const std::string& id : GetParam().ids) graph[id] = api("Plain", json::object(), id);
    const json document = convert(graph, {{"Plain", PLAIN}});
    std::vector<std::string> order;
    for (const json& node : document["nodes"]) order.push_back(node["title"]);
    EXPECT_EQ(order, GetParam().order);
    EXPECT_EQ(editor_ids(document), GetParam().editor_ids);
    // The last id is the highest one in use and not the node count: ids 2, 9 and 10 give 10, not
    // 3.
    EXPECT_EQ(document["last_node_id"],
              *std::max_element(GetParam().editor_ids.begin(), GetParam().editor_ids.end()));
}

// Keys keep their number as editor id only if all of them are numbers that fit 64 bits and no two
// are equal; otherwise the whole graph is numbered by position. So "3", "a", "b" become 1, 2, 3,
// and node "3" loses its own number. Numbers sort before words, and equal numbers by their text,
// "07" before "7". 18446744073709551616 is 2^64, one past the largest unsigned 64-bit value, so it
// counts as a word.
INSTANTIATE_TEST_SUITE_P(
    Graphs, EditorIds,
    ::testing::Values(
        IdCase{"numbers sort by value", {"10", "9", "2"}, {"2", "9", "10"}, {2, 9, 10}},
        IdCase{"a plus sign is a number", {"+5", "3"}, {"3", "+5"}, {3, 5}},
        IdCase{"words go positional", {"3", "b", "a"}, {"3", "a", "b"}, {1, 2, 3}},
        // Two texts of one number would give two nodes one editor id.
        IdCase{"colliding numbers go positional", {"7", "07", "2"}, {"2", "07", "7"}, {1, 2, 3}},
        IdCase{"overflow is not a number",
               {"18446744073709551616", "1"},
               {"1", "18446744073709551616"},
               {1, 2}}));

TEST(UiDocument, CollidingIdsKeepTheirLinksApart) {
    const json graph = {{"7", api("Plain")}, {"07", api("Plain", {{"in", link("7")}})}};
    const json document = convert(graph, {{"Plain", PLAIN}});
    // "07" sorts first and is editor node 1; it reads "7", editor node 2.
    EXPECT_EQ(document["links"], json::parse(R"([[1,2,0,1,0,"ANY"]])"));
    EXPECT_EQ(document["nodes"][1]["outputs"][0]["links"], json::array({1}));
}

// The widget values and input entries of one node of class "N".
struct WidgetCase {
    std::string what;
    // The schema's entry for the input "x": usually an array of type and options, in some cases a
    // bare type or an empty array.
    json declared;
    json inputs;
    json widgets_values;
    json entries;
};

void PrintTo(const WidgetCase& c, std::ostream* out) {
    *out << c.what;
}

class Widgets : public ::testing::TestWithParam<WidgetCase> {};

TEST_P(Widgets, FromSchemaAndValue) {
    const json schemas = {
        {"N", {{"input", {{"required", {{"x", GetParam().declared}}}}}, {"output", {"ANY"}}}},
        {"Src", PLAIN}};
    // Node 1 exists for the cases whose input is link("1"); without it the conversion would be
    // refused for a missing source.
    const json graph = {{"1", api("Src")}, {"2", api("N", GetParam().inputs)}};
    // Copied, not bound by reference: the converted document is a temporary that is gone after
    // this statement.
    const json node = convert(graph, schemas)["nodes"][1];
    EXPECT_EQ(node["widgets_values"], GetParam().widgets_values);
    EXPECT_EQ(node["inputs"], GetParam().entries);
}

// The single unconnected widget entry "x" of the given type.
json x_widget(const std::string& type) {
    return json::array({{{"link", nullptr},
                         {"localized_name", "x"},
                         {"name", "x"},
                         {"type", type},
                         {"widget", {{"name", "x"}}}}});
}

const json X_WIDGET = x_widget("INT");

// A widget's value is the node's literal, else the declared default, else one by type: 0, 0.0,
// false, or the first choice, with "" when there are none. A linked widget also takes the default
// and so still fills its place: the linked seed gives [0, "randomize"]. control_after_generate
// adds a value but no entry; image_upload adds both, the value "image" and an entry "upload".
// IMAGEUPLOAD yields "image" even when it declares a default. Sockets add no value, so their list
// is empty.
INSTANTIATE_TEST_SUITE_P(
    Specs, Widgets,
    ::testing::Values(
        WidgetCase{"seed with a value",
                   json::parse(R"(["INT",{"default":0,"control_after_generate":true}])"),
                   {{"x", 42}},
                   {42, "randomize"},
                   X_WIDGET},
        WidgetCase{"seed fed by a link",
                   json::parse(R"(["INT",{"default":0,"control_after_generate":true}])"),
                   {{"x", link("1")}},
                   {0, "randomize"},
                   json::parse(R"([{"link":1,"localized_name":"x","name":"x","type":"INT",)"
                               R"("widget":{"name":"x"}}])")},
        WidgetCase{"control only as the boolean true",
                   json::parse(R"(["INT",{"control_after_generate":1}])"),
                   json::object(),
                   {0},
                   X_WIDGET},
        WidgetCase{"image picker with upload",
                   json::parse(R"([["a.png","b.png"],{"image_upload":true}])"),
                   {{"x", "b.png"}},
                   {"b.png", "image"},
                   json::parse(R"([{"link":null,"localized_name":"x","name":"x","type":"COMBO",)"
                               R"("widget":{"name":"x"}},{"link":null,"name":"upload",)"
                               R"("type":"IMAGEUPLOAD","widget":{"name":"upload"}}])")},
        WidgetCase{"choice list without a value",
                   json::parse(R"([["a","b"]])"),
                   json::object(),
                   {"a"},
                   x_widget("COMBO")},
        WidgetCase{
            "empty choice list", json::parse(R"([[]])"), json::object(), {""}, x_widget("COMBO")},
        WidgetCase{"COMBO takes its options",
                   json::parse(R"(["COMBO",{"options":["p","q"]}])"),
                   json::object(),
                   {"p"},
                   x_widget("COMBO")},
        WidgetCase{"COMBO without options",
                   json::parse(R"(["COMBO"])"),
                   json::object(),
                   {""},
                   x_widget("COMBO")},
        WidgetCase{"COMBO default wins",
                   json::parse(R"(["COMBO",{"options":["p"],"default":"z"}])"),
                   json::object(),
                   {"z"},
                   x_widget("COMBO")},
        WidgetCase{"upload type ignores its default",
                   json::parse(R"(["IMAGEUPLOAD",{"default":"x.png"}])"),
                   json::object(),
                   {"image"},
                   x_widget("IMAGEUPLOAD")},
        WidgetCase{"float", json::parse(R"(["FLOAT"])"), json::object(), {0.0}, x_widget("FLOAT")},
        WidgetCase{"default copied unchanged", json::parse(R"(["STRING",{"default":{"k":1}}])"),
                   json::object(), json::parse(R"([{"k":1}])"), x_widget("STRING")},
        WidgetCase{
            "boolean", json::parse(R"(["BOOLEAN"])"), json::object(), {false}, x_widget("BOOLEAN")},
        WidgetCase{"a bare type string declares the input",
                   "STRING",
                   {{"x", "hi"}},
                   {"hi"},
                   x_widget("STRING")},
        // A forced socket keeps no trace of the literal.
        WidgetCase{"forceInput with a literal",
                   json::parse(R"(["INT",{"forceInput":true}])"),
                   {{"x", 5}},
                   json::array(),
                   json::parse(R"([{"link":null,"localized_name":"x","name":"x","type":"INT"}])")},
        WidgetCase{
            "another type is a socket",
            json::parse(R"(["LATENT",{"default":1}])"),
            {{"x", 5}},
            json::array(),
            json::parse(R"([{"link":null,"localized_name":"x","name":"x","type":"LATENT"}])")},
        WidgetCase{"a non-text type is the wildcard", json::parse(R"([7])"), json::object(),
                   json::array(),
                   json::parse(R"([{"link":null,"localized_name":"x","name":"x","type":"*"}])")},
        WidgetCase{"an empty declaration is the wildcard", json::array(), json::object(),
                   json::array(),
                   json::parse(R"([{"link":null,"localized_name":"x","name":"x","type":"*"}])")},
        // An undeclared input is dropped, and so is the link it carried.
        WidgetCase{
            "undeclared input", json::parse(R"(["INT"])"), {{"y", link("1")}}, {0}, X_WIDGET}));

TEST(UiDocument, InputOrderThenNamesSectionBySection) {
    // In "required", the order list puts "c" first; 3 is not a name, the second "c" is a repeat
    // and "q" is not declared, so they add nothing. The rest, "a" and "b", follow by name.
    // "optional" then gives its ordered "b" and the remaining "z". "b" appears twice because each
    // section is listed on its own, and "hidden" is left out.
    const json schema = json::parse(R"({
        "input": {"required": {"b": ["A"], "a": ["A"], "c": ["A"]},
                  "optional": {"z": ["A"], "b": ["A"]}, "hidden": {"h": ["A"]}},
        "input_order": {"required": ["c", 3, "c", "q"], "optional": ["b"]}})");
    const json document = convert({{"1", api("N")}}, {{"N", schema}});
    std::vector<std::string> names;
    for (const json& input : document["nodes"][0]["inputs"]) names.push_back(input["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b", "b", "z"}));
}

TEST(UiDocument, LinksTakeTheSourceOutputType) {
    const json schemas = {{"One", PLAIN}};
    // Links are numbered as the reading nodes come up in sorted order, so node 2 gets link 1 and
    // node 3 gets link 2. Node 3 names its source by the number 5, which matches the key "5".
    const json graph = {
        {"1", api("One")},
        {"5", api("One")},
        {"2", api("One", {{"in", link("1", 3)}})},
        {"3", api("One", {{"in", link(5)}})},
    };
    const json document = convert(graph, schemas);
    // Slot 3 does not exist on "1": the link is still listed, typed "*".
    EXPECT_EQ(document["links"], json::parse(R"([[1,1,3,2,0,"*"],[2,5,0,3,0,"ANY"]])"));
    EXPECT_EQ(document["nodes"][0]["outputs"][0]["links"], json::array());
    EXPECT_EQ(document["nodes"][3]["outputs"][0]["links"], json::array({2}));
    EXPECT_EQ(document["last_link_id"], 2);
}

TEST(UiDocument, HeightsFromSocketsOutputsAndWidgets) {
    // The expected heights fit 34, plus 22 for each row of sockets or outputs, whichever are more,
    // plus 26 for each widget, and at least 78. Mixed has two sockets, one output and three
    // widgets: 34 + 44 + 78 = 156. Widgets has no sockets: 34 + 78 = 112. Empty would be 34 and is
    // raised to 78.
    const json schemas = json::parse(R"({
        "Mixed": {"input": {"required": {"a": ["A"], "b": ["B"], "i": ["INT"], "j": ["INT"],
                                         "k": ["INT"]}}, "output": ["O"]},
        "Empty": {},
        "Widgets": {"input": {"required": {"i": ["INT"], "j": ["INT"], "k": ["INT"]}}}})");
    const json graph = {{"1", api("Mixed")}, {"2", api("Empty")}, {"3", api("Widgets")}};
    const json nodes = convert(graph, schemas)["nodes"];
    EXPECT_EQ(nodes[0]["size"], json::array({320, 156}));
    EXPECT_EQ(nodes[1]["size"], json::array({320, 78}));
    EXPECT_EQ(nodes[2]["size"], json::array({320, 112}));
    // One column: each node below the previous with a 40 gap.
    EXPECT_EQ(nodes[0]["pos"], json::array({40, 60}));
    EXPECT_EQ(nodes[1]["pos"], json::array({40, 60 + 156 + 40}));
    EXPECT_EQ(nodes[2]["pos"], json::array({40, 60 + 156 + 40 + 78 + 40}));
}

TEST(UiDocument, ColumnsByDepthAndRankByDepthThenId) {
    // Node 1 reads 3, and 3 reads 2, so the depths are 2, 0, 1 and 0 for nodes 1 to 4. A column
    // starts at 40 + 380 * depth: 40, 420 or 800. Node 4 shares the first column with node 2 and
    // goes below it.
    const json graph = {
        {"1", api("Plain", {{"in", link("3")}})},
        {"2", api("Plain")},
        {"3", api("Plain", {{"in", link("2")}})},
        {"4", api("Plain")},
    };
    const json nodes = convert(graph, {{"Plain", PLAIN}})["nodes"];
    EXPECT_EQ(nodes[0]["pos"], json::array({800, 60}));
    EXPECT_EQ(nodes[1]["pos"], json::array({40, 60}));
    EXPECT_EQ(nodes[2]["pos"], json::array({420, 60}));
    EXPECT_EQ(nodes[3]["pos"], json::array({40, 60 + 78 + 40}));
    std::vector<int> order;
    for (const json& node : nodes) order.push_back(node["order"]);
    // The list is in node order, the rank is not: at depth 0 node 2 gets rank 0 and node 4 rank 1,
    // then node 3 gets 2 and node 1 gets 3.
    EXPECT_EQ(order, (std::vector<int>{3, 0, 2, 1}));
}

TEST(UiDocument, ACycleStillConverts) {
    // Neither node has a true depth. The expected columns fit a walk from node 1 that counts a
    // node already on its path as depth 0: node 2 is then 1 and node 1 is 2. What matters is that
    // the conversion ends and keeps both links.
    const json graph = {{"1", api("Plain", {{"in", link("2")}})},
                        {"2", api("Plain", {{"in", link("1")}})}};
    const json document = convert(graph, {{"Plain", PLAIN}});
    EXPECT_EQ(document["nodes"][0]["pos"][0], 800);  // depth 2
    EXPECT_EQ(document["nodes"][1]["pos"][0], 420);  // depth 1
    EXPECT_EQ(document["links"].size(), 2u);
}

TEST(UiDocument, TitleOnlyWhenText) {
    json graph = {{"1", api("Plain", json::object(), "tol:positive")}, {"2", api("Plain")}};
    // Set by hand because api() takes only string titles. A numeric title is dropped and does not
    // stop the conversion.
    graph["2"]["_meta"] = {{"title", 3}};
    const json nodes = convert(graph, {{"Plain", PLAIN}})["nodes"];
    EXPECT_EQ(nodes[0]["title"], "tol:positive");
    EXPECT_FALSE(nodes[1].contains("title"));
}

struct RefusalCase {
    std::string what;
    json graph;
    std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

class UiRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(UiRefusal, FirstProblemWins) {
    const auto document = api_to_ui_document(GetParam().graph, {{"Plain", PLAIN}}, SHA);
    ASSERT_FALSE(document.has_value());
    EXPECT_EQ(document.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, UiRefusal,
    ::testing::Values(
        RefusalCase{"not an object", json::array(), "The workflow is not a map of nodes."},
        RefusalCase{"no class type",
                    {{"4", {{"inputs", json::object()}}}},
                    "Node 4 has no class_type — this isn't an API-format workflow."},
        RefusalCase{"no schema",
                    {{"1", api("Plain")}, {"2", api("Ghost")}},
                    "This ComfyUI has no node class 'Ghost', so Tolvane can't build an openable "
                    "workflow from it. Install the node pack it comes from, then try again."},
        // Every node passes its class checks before any link is looked at.
        RefusalCase{"schema before links",
                    {{"1", api("Plain", {{"in", link("9")}})}, {"2", api("Ghost")}},
                    "This ComfyUI has no node class 'Ghost', so Tolvane can't build an openable "
                    "workflow from it. Install the node pack it comes from, then try again."},
        RefusalCase{"missing source",
                    {{"1", api("Plain", {{"in", link("9")}})}},
                    "Node 1 reads 'in' from node 9, which isn't in the workflow."}));

TEST(GraphClassTypes, SortedDistinctOrTheFirstBadNode) {
    const json graph = {{"1", api("B")}, {"2", api("A")}, {"3", api("B")}};
    EXPECT_EQ(graph_class_types(graph).value(), (std::set<std::string>{"A", "B"}));
    // Both "2" and "10" are broken, and "10" is the one reported: the keys are met in text order,
    // where "10" comes before "2", unlike the numeric order of the document's nodes.
    json bad = graph;
    bad["10"] = {{"class_type", 5}};
    bad["2"] = json::object();
    EXPECT_EQ(graph_class_types(bad).error(),
              "Node 10 has no class_type — this isn't an API-format workflow.");
    EXPECT_EQ(graph_class_types("x").error(), "The workflow is not a map of nodes.");
}

TEST(PushedSourceSha256, ReadsTheStampBack) {
    const json document = convert({{"1", api("Plain")}}, {{"Plain", PLAIN}});
    EXPECT_EQ(pushed_source_sha256(document.dump(2)), "ab12");
    // Text that doesn't parse, a missing stamp and a stamp that isn't text all give no value, and
    // none of them throws.
    EXPECT_EQ(pushed_source_sha256("{not json"), std::nullopt);
    EXPECT_EQ(pushed_source_sha256(R"({"extra":{}})"), std::nullopt);
    EXPECT_EQ(pushed_source_sha256(R"({"extra":{"tolvane":{"sourceSha256":1}}})"), std::nullopt);
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
