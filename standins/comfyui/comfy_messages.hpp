/*
 * Plain structs hold the fields of each message, and the BOOST_DESCRIBE_STRUCT line under each
 * struct lists the members the JSON codec can see. A json_record overload stands beside a struct
 * where a key must differ from the member's name or must vanish when it has no value. The route
 * code answers with these structs, while the job engine turns each event's data into a JSON value
 * and wraps it in a SocketMessage. Many are built by position in braces, so the order of the
 * members is part of how they are used.
 */
#pragma once
// The instance's messages on the wire: request bodies it reads, its answers,
// its history entries and the data of its progress socket's messages.
// Described once for the JSON codec; graphs and node outputs, whose shape is
// the workflow's, pass through as JSON values.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "infra/json/codec.hpp"

namespace tolvane::standins::comfyui {

// ---- /system_stats ----------------------------------------------------------

struct SystemInfo {
    // The defaults let a caller fill in only what varies. A member added here must also be named
    // in the describe list below, or the codec has no way to learn of it.
    std::string os = "posix";
    std::uint64_t ram_total = 0;
    std::uint64_t ram_free = 0;
    std::string comfyui_version;
    std::string python_version = "3.12.3";
    std::string pytorch_version = "2.7.1+cu128";
    bool embedded_python = false;
    std::vector<std::string> argv;
};
BOOST_DESCRIBE_STRUCT(SystemInfo, (),
                      (os, ram_total, ram_free, comfyui_version, python_version, pytorch_version,
                       embedded_python, argv))

struct DeviceInfo {
    std::string name;
    std::string type = "cuda";
    int index = 0;
    std::uint64_t vram_total = 0;
    std::uint64_t vram_free = 0;
    std::uint64_t torch_vram_total = 0;
    std::uint64_t torch_vram_free = 0;
};
BOOST_DESCRIBE_STRUCT(DeviceInfo, (),
                      (name, type, index, vram_total, vram_free, torch_vram_total, torch_vram_free))

struct SystemStats {
    SystemInfo system;
    std::vector<DeviceInfo> devices;
};
BOOST_DESCRIBE_STRUCT(SystemStats, (), (system, devices))

// ---- requests ---------------------------------------------------------------

struct PromptRequest {
    // An optional keeps a key with no value apart from an empty string or an empty graph, so the
    // reader can tell a missing prompt from a bad one.
    std::optional<nlohmann::json> prompt;
    std::optional<std::string> client_id;
    std::optional<nlohmann::json> extra_data;
};
BOOST_DESCRIBE_STRUCT(PromptRequest, (), (prompt, client_id, extra_data))

struct QueueChange {
    // The trailing underscore is there because delete is a C++ keyword; the record below gives the
    // key its wire name.
    std::optional<std::vector<std::string>> delete_;
    std::optional<bool> clear;
};
BOOST_DESCRIBE_STRUCT(QueueChange, (), (delete_, clear))
constexpr auto json_record(std::type_identity<QueueChange>) {
    // Maps the member delete_ to the key "delete", so {"delete": ["id1"]} fills it. The first name
    // must match the described member exactly. The overload lives in the struct's own namespace,
    // where argument-dependent lookup through type_identity can find it.
    return json::record({}, json::field("delete_", "delete"));
}

// ---- answers ----------------------------------------------------------------

struct PromptAccepted {
    std::string prompt_id;
    // Taken from the engine's counter under its lock, so a prompt queued later has a higher
    // number.
    std::uint64_t number = 0;
    // A default-constructed nlohmann value is null; starting from object() makes a prompt without
    // errors answer {} instead.
    nlohmann::json node_errors = nlohmann::json::object();
};
BOOST_DESCRIBE_STRUCT(PromptAccepted, (), (prompt_id, number, node_errors))

struct PromptError {
    std::string type;
    std::string message;
    std::string details;
    nlohmann::json extra_info = nlohmann::json::object();
};
BOOST_DESCRIBE_STRUCT(PromptError, (), (type, message, details, extra_info))

struct PromptRefused {
    // Nested so that the reason sits under "error" and the complaints about single nodes stay
    // beside it under "node_errors".
    PromptError error;
    nlohmann::json node_errors = nlohmann::json::object();
};
BOOST_DESCRIBE_STRUCT(PromptRefused, (), (error, node_errors))

struct FileAnswer {
    // The name the file was stored under, which differs from the uploaded one when a free name had
    // to be found.
    std::string name;
    std::string subfolder;
    std::string type;
};
BOOST_DESCRIBE_STRUCT(FileAnswer, (), (name, subfolder, type))

struct QueueAnswer {
    // Each entry: [number, prompt id, graph, extra data, output node ids].
    std::vector<nlohmann::json> queue_running;
    // In the order the jobs will run. queue_running holds at most one entry, since a single worker
    // runs the jobs.
    std::vector<nlohmann::json> queue_pending;
};
BOOST_DESCRIBE_STRUCT(QueueAnswer, (), (queue_running, queue_pending))

struct ErrorDetail {
    std::string message;
};
BOOST_DESCRIBE_STRUCT(ErrorDetail, (), (message))

struct ErrorAnswer {
    ErrorDetail error;
};
BOOST_DESCRIBE_STRUCT(ErrorAnswer, (), (error))

// ---- /history ---------------------------------------------------------------

struct SavedFile {
    // The order here is filename, subfolder, type, the reverse of StoredFileName. All three are
    // strings, so a swapped pair in a braced initialiser still compiles.
    std::string filename;
    std::string subfolder;
    std::string type;
};
BOOST_DESCRIBE_STRUCT(SavedFile, (), (filename, subfolder, type))

struct NodeOutput {
    std::vector<SavedFile> images;
    // Set to [true] for a node that saves an animation and left empty for other nodes.
    std::optional<std::vector<bool>> animated;
};
BOOST_DESCRIBE_STRUCT(NodeOutput, (), (images, animated))
constexpr auto json_record(std::type_identity<NodeOutput>) {
    // Leaves the key out when the optional is empty, so a still picture's output has only "images"
    // and no "animated": null.
    return json::record({}, json::field("animated", json::Flag::SkipIfAbsent));
}

struct HistoryStatus {
    // "success" or "error"; an interrupted job also reads "error", with completed false, and only
    // its messages tell the two apart.
    std::string status_str;
    bool completed = false;
    // [event name, data] pairs in the order the job met them.
    std::vector<nlohmann::json> messages;
};
BOOST_DESCRIBE_STRUCT(HistoryStatus, (), (status_str, completed, messages))

struct HistoryEntry {
    nlohmann::json prompt;  // the queue entry the job was
    // Keyed by node id, and only nodes that saved a file appear. The ids are text, so "10" sorts
    // before "9".
    std::map<std::string, NodeOutput> outputs;
    HistoryStatus status;
    nlohmann::json meta = nlohmann::json::object();
};
BOOST_DESCRIBE_STRUCT(HistoryEntry, (), (prompt, outputs, status, meta))

// ---- the progress socket --------------------------------------------------------

struct ExecInfo {
    // Pending jobs plus the running one: two waiting and one running give 3.
    std::uint32_t queue_remaining = 0;
};
BOOST_DESCRIBE_STRUCT(ExecInfo, (), (queue_remaining))

struct QueueStatus {
    // One of two wrapping levels the wire shape needs: {"status": {"exec_info":
    // {"queue_remaining": 3}}}. This is why the initialisers nest their braces as
    // StatusData{{{3}}, sid}.
    ExecInfo exec_info;
};
BOOST_DESCRIBE_STRUCT(QueueStatus, (), (exec_info))

struct StatusData {
    QueueStatus status;
    std::optional<std::string> sid;  // only in the greeting of a new socket
};
BOOST_DESCRIBE_STRUCT(StatusData, (), (status, sid))
constexpr auto json_record(std::type_identity<StatusData>) {
    // Broadcasts of the queue's length carry no sid, and the key is then left out rather than sent
    // as null.
    return json::record({}, json::field("sid", json::Flag::SkipIfAbsent));
}

struct PromptStamp {
    std::string prompt_id;
    std::uint64_t timestamp = 0;  // milliseconds since the epoch
};
BOOST_DESCRIBE_STRUCT(PromptStamp, (), (prompt_id, timestamp))

struct CachedData {
    // Ids of nodes whose results were reused; the engine sends an empty list, as it runs each node
    // of the graph.
    std::vector<std::string> nodes;
    std::string prompt_id;
    std::uint64_t timestamp = 0;
};
BOOST_DESCRIBE_STRUCT(CachedData, (), (nodes, prompt_id, timestamp))

struct ExecutingData {
    // Has no SkipIfAbsent record, unlike sid, because the empty value is itself the signal that
    // the prompt has ended.
    std::optional<std::string> node;  // null once the prompt is over
    std::optional<std::string> display_node;
    std::string prompt_id;
};
BOOST_DESCRIBE_STRUCT(ExecutingData, (), (node, display_node, prompt_id))

struct ProgressData {
    // Counts from 1 up to max, so a sampler of 20 steps sends 1 of 20 first and 20 of 20 last.
    std::uint32_t value = 0;
    std::uint32_t max = 0;
    std::string prompt_id;
    std::string node;
};
BOOST_DESCRIBE_STRUCT(ProgressData, (), (value, max, prompt_id, node))

struct ExecutedData {
    std::string node;
    std::string display_node;
    // The same value the history keeps for this node, so a client may read the files from either
    // place.
    NodeOutput output;
    std::string prompt_id;
};
BOOST_DESCRIBE_STRUCT(ExecutedData, (), (node, display_node, output, prompt_id))

struct ExecutionErrorData {
    std::string prompt_id;
    std::string node_id;
    std::string node_type;
    // Nodes finished before the failure, in running order; the failing node is not among them.
    std::vector<std::string> executed;
    std::string exception_message;
    std::string exception_type;
    std::vector<std::string> traceback;
    // These two follow the members the engine sets by position, so they keep their empty objects,
    // and the timestamp is assigned by name afterwards.
    nlohmann::json current_inputs = nlohmann::json::object();
    nlohmann::json current_outputs = nlohmann::json::object();
    std::uint64_t timestamp = 0;
};
BOOST_DESCRIBE_STRUCT(ExecutionErrorData, (),
                      (prompt_id, node_id, node_type, executed, exception_message, exception_type,
                       traceback, current_inputs, current_outputs, timestamp))

struct InterruptedData {
    std::string prompt_id;
    std::string node_id;
    std::string node_type;
    // As in an execution error, the node at which the job stopped is left out.
    std::vector<std::string> executed;
    std::uint64_t timestamp = 0;
};
BOOST_DESCRIBE_STRUCT(InterruptedData, (), (prompt_id, node_id, node_type, executed, timestamp))

// One socket message: {"type": …, "data": …}.
struct SocketMessage {
    std::string type;
    // Already a JSON value, so one envelope type serves every kind of data; the sender converts
    // its struct with json::to_value first.
    nlohmann::json data;
};
BOOST_DESCRIBE_STRUCT(SocketMessage, (), (type, data))

}  // namespace tolvane::standins::comfyui
