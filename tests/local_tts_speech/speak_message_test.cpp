// A spoken message end to end with a scripted engine and player: the events
// in order, the two sides' reactions to the stop flag, failures on either
// side, and the chunk files in the cache folder.

#include "local_tts_speech/speak_message.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "infra/json/codec.hpp"
#include "infra/runtime.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts::speech {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Length of the scripted engine's answer for one chunk; start() derives the expected file size
// from it.
constexpr std::size_t SAMPLES_PER_CHUNK = 240;

// n sentences of about 120 bytes: each becomes a chunk of its own, and
// "Chunk {i}" at its start tells the scripted engine which one it voices.
std::string message_of(int sentences) {
    std::string text;
    for (int i = 0; i < sentences; ++i) {
        if (i > 0) text += ' ';
        // With a one-digit index a sentence is 8 + 110 + 1 = 119 bytes. The run of "w" has no
        // space or stop inside it, so the sentence offers no earlier place to cut.
        text += "Chunk " + std::to_string(i) + " " + std::string(110, 'w') + ".";
    }
    return text;
}

// The i of a chunk of message_of, -1 for any other text.
int chunk_index(std::string_view chunk) {
    if (!chunk.starts_with("Chunk ")) return -1;
    // The digits start at byte 6 and end at the next space: in "Chunk 12 www" that space is at 8,
    // so two characters are read and the result is 12.
    return std::stoi(std::string(chunk.substr(6, chunk.find(' ', 6) - 6)));
}

// Goes through the same encoder as record(), so the two texts compare equal whatever the field
// order; the first test below pins the literal JSON once.
std::string generating(std::size_t chunk, std::size_t total) {
    return json::to_text(MessageStatus{Generating{.chunk = chunk, .total = total}});
}
const std::string PLAYING = R"({"phase":"playing"})";
const std::string DONE = R"({"phase":"done"})";
const std::string CANCELLED = R"({"phase":"cancelled"})";

// How the player of one chunk behaves, by the order of its start.
struct PlayerScript {
    int running_polls = 0;            // polls answered "running" before "exited"
    bool stop_on_first_poll = false;  // the stop command arrives while it plays
    // Checked before the other poll settings, so a script with this error fails on its first poll.
    std::optional<std::string> poll_error;
    std::optional<Rejection> start_error;
};

// What a test can still read about a player once the message is over. The fixture owns the record
// and the player only refers to it, so it outlives the player.
struct PlayedChunk {
    std::string file_name;
    bool existed = false;
    std::vector<std::string> folder;  // the folder's files when it started
    bool stopped = false;
    Clock::Instant stop_raised{};
    Clock::Instant stopped_at{};
};

// A folder that does not exist gives an empty list instead of an exception, because the iterator
// is built with an error code. Names are sorted since directory order is unspecified.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SpokenMessage : public ::testing::Test {
protected:
    // Stands in for a running audio process. It works on the fixture's own stop flag and clock, so
    // a test can raise the flag at a known poll and measure when stop() follows.
    class ScriptedPlayer final : public PlayingChunk {
    public:
        ScriptedPlayer(SpokenMessage& test, PlayedChunk& played, PlayerScript script)
            : m_test(test), m_played(played), m_script(std::move(script)) {}
        TextResult<bool> has_exited() override {
            if (m_script.poll_error) return std::unexpected(*m_script.poll_error);
            // The instant is taken before the flag goes up, so the measured delay covers the whole
            // reaction. This poll still answers "running" and is not counted in m_polls; later
            // polls find the flag raised and fall through to the count.
            if (m_script.stop_on_first_poll && !m_test.m_stop.load()) {
                m_played.stop_raised = m_test.m_clock.monotonic_now();
                m_test.m_stop.store(true);
                return false;
            }
            // With running_polls = 3 the counter gives false at 0, 1 and 2 and true at 3, so the
            // fourth poll reports the exit. The default of 0 exits on the first.
            return m_polls++ >= m_script.running_polls;
        }
        void stop() override {
            m_played.stopped = true;
            m_played.stopped_at = m_test.m_clock.monotonic_now();
        }

    private:
        SpokenMessage& m_test;
        PlayedChunk& m_played;
        PlayerScript m_script;
        int m_polls = 0;
    };

    KindedResult<void> speak(std::string_view text) { return speak(text, m_cache.path()); }

    // Runs one whole message against the scripted services and returns its result. The cache
    // folder comes in as a result, so a test can pass in a failed lookup, and the status can be
    // set to one that is not ready.
    KindedResult<void> speak(std::string_view text, const TextResult<fs::path>& cache_dir,
                             const TtsStatus& status = status::Ready{}) {
        const MessageServices services{
            .waiting = m_runtime.waiting_executor(),
            .blocking = m_runtime.blocking_executor(),
            .synthesize =
                [this](std::string_view chunk, std::string_view voice, float speed) {
                    // Expectations, not assertions: a fatal assertion returns without a value,
                    // which does not compile in a lambda that must return samples.
                    EXPECT_EQ(voice, "af_sky");
                    EXPECT_EQ(speed, 1.25F);
                    ++m_synth_calls;
                    return m_synthesize(chunk_index(chunk));
                },
            .start_player = [this](const fs::path& file) { return start(file); },
            .send_status = [this](const MessageStatus& sent) { record(sent); },
            .clock = m_clock,
            .errors = m_errors};
        return speak_message(m_stop, status, {.text = text, .voice = "af_sky", .speed = 1.25F},
                             cache_dir, services);
    }

    // Picks the script by the order of starts, not by the chunk's number; starts beyond the list
    // get the default script, which exits at once.
    KindedResult<std::unique_ptr<PlayingChunk>> start(const fs::path& file) {
        const std::size_t order = m_played.size();
        const PlayerScript script = order < m_scripts.size() ? m_scripts[order] : PlayerScript{};
        // Each record has its own allocation, because the player keeps a reference to it and the
        // vector may move its elements when it grows.
        auto& played = *m_played.emplace_back(std::make_unique<PlayedChunk>());
        played.file_name = file.filename().string();
        played.existed = fs::is_regular_file(file);
        played.folder = files_in(folder());
        if (played.existed) {
            // A WAV header of 44 bytes and two bytes for each sample: 44 + 2 * 240 = 524. A file
            // still being written when its player starts would show up here as a shorter one.
            EXPECT_EQ(fs::file_size(file), 44 + 2 * SAMPLES_PER_CHUNK);
        }
        // Returned only after the record is filled, so a refused start still counts in m_played.
        if (script.start_error) return std::unexpected(*script.start_error);
        return std::make_unique<ScriptedPlayer>(*this, played, script);
    }

    // Takes the lock because generation and playback both report events. An event that is neither
    // generating nor playing closes the message, and the folder is listed at that moment, which
    // shows which files were left before the folder itself is removed.
    void record(const MessageStatus& sent) {
        const std::lock_guard lock(m_mutex);
        m_events.push_back(json::to_text(sent));
        if (!std::holds_alternative<Generating>(sent) && !std::holds_alternative<Playing>(sent))
            m_folder_at_end = files_in(folder());
    }

    // Returns a copy made under the lock, so the caller can walk it without holding the mutex.
    std::vector<std::string> events() {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

    std::vector<std::string> played_files() const {
        std::vector<std::string> names;
        for (const auto& played : m_played) names.push_back(played->file_name);
        return names;
    }

    fs::path folder() const { return m_cache / MESSAGE_DIR_NAME; }

    Runtime m_runtime{{.async_threads = 2, .blocking_threads = 2}};
    ManualClock m_clock;
    TempDir m_cache;
    std::atomic<bool> m_stop{false};
    std::ostringstream m_errors;
    std::atomic<int> m_synth_calls{0};
    // The engine's answer for a chunk index. Tests replace it before calling speak() to fail,
    // throw or raise the stop flag.
    std::function<TextResult<TtsSamples>(int chunk)> m_synthesize = [](int) {
        return TtsSamples(SAMPLES_PER_CHUNK, 0.25F);
    };
    std::vector<PlayerScript> m_scripts;
    std::vector<std::unique_ptr<PlayedChunk>> m_played;
    std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::string> m_folder_at_end;
};

// Progress counts from 1 while file names count from 0: generating(0, 1) opens the message,
// generating(1, 1) belongs to the first chunk, and that chunk's file is msg_chunk_0.wav.
TEST_F(SpokenMessage, OneShortSentencePlaysOnceAndLeavesNothing) {
    ASSERT_TRUE(speak("Hello there."));
    EXPECT_EQ(events(),
              (std::vector<std::string>{generating(0, 1), generating(1, 1), PLAYING, DONE}));
    EXPECT_EQ(events().front(), R"({"phase":"generating","chunk":0,"total":1})");
    ASSERT_EQ(m_played.size(), 1U);
    EXPECT_TRUE(m_played[0]->existed);
    EXPECT_EQ(m_played[0]->file_name, "msg_chunk_0.wav");
    EXPECT_TRUE(m_folder_at_end.empty());
    EXPECT_FALSE(fs::exists(folder()));
}

// No text means a total of 0: the opening and closing events are still sent, with no synthesis or
// player between them.
TEST_F(SpokenMessage, EmptyMessageVoicesNothingAndSucceeds) {
    ASSERT_TRUE(speak(""));
    EXPECT_EQ(events(), (std::vector<std::string>{generating(0, 0), DONE}));
    EXPECT_EQ(m_synth_calls.load(), 0);
    EXPECT_TRUE(m_played.empty());
}

// Generation runs ahead of playback, so the two sides' events interleave;
// each chunk is announced before it plays, and a played file is gone before
// the next one starts.
TEST_F(SpokenMessage, ChunksPlayInOrderWithTheirFilesRemovedAsTheyGo) {
    // Uneven playing times let the generation get ahead by different amounts from chunk to chunk.
    m_scripts = {{.running_polls = 3}, {.running_polls = 1}, {}, {.running_polls = 2}};
    // A file from before the message; it must be gone by the time the first player starts, as the
    // folder listings below check.
    testing::write_file(folder() / "leftover.wav", "old");
    ASSERT_TRUE(speak(message_of(4)));

    const std::vector<std::string> sent = events();
    std::vector<std::string> announced;
    std::size_t playing_seen = 0;
    for (const std::string& event : sent) {
        if (event == PLAYING) {
            ++playing_seen;
            // The opening generating(0, 4) is in the list too, hence the extra one: the first
            // playing event needs two entries before it, the fourth needs five.
            EXPECT_GE(announced.size(), playing_seen + 1)
                << "chunk " << playing_seen << " played before it was announced";
        } else if (event.find("generating") != std::string::npos) {
            announced.push_back(event);
        }
    }
    EXPECT_EQ(announced,
              (std::vector<std::string>{generating(0, 4), generating(1, 4), generating(2, 4),
                                        generating(3, 4), generating(4, 4)}));
    EXPECT_EQ(playing_seen, 4U);
    EXPECT_EQ(sent.back(), DONE);
    EXPECT_EQ(played_files(), (std::vector<std::string>{"msg_chunk_0.wav", "msg_chunk_1.wav",
                                                        "msg_chunk_2.wav", "msg_chunk_3.wav"}));
    for (std::size_t k = 0; k < m_played.size(); ++k) {
        const auto& folder_then = m_played[k]->folder;
        // At most the file about to play, the one queued behind it and the one waiting for room in
        // the queue.
        EXPECT_LE(folder_then.size(), 3U) << "chunk " << k;
        EXPECT_EQ(std::count(folder_then.begin(), folder_then.end(), "leftover.wav"), 0);
        for (std::size_t before = 0; before < k; ++before) {
            EXPECT_EQ(std::count(folder_then.begin(), folder_then.end(),
                                 "msg_chunk_" + std::to_string(before) + ".wav"),
                      0)
                << "chunk " << before << " still there when chunk " << k << " started";
        }
    }
    EXPECT_TRUE(m_folder_at_end.empty());
    EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(SpokenMessage, StopDuringPlaybackKillsThePlayerAtTheNextPoll) {
    // The second player would report "running" for 100 polls, so only the stop flag can end the
    // message this early.
    m_scripts = {{}, {.running_polls = 100, .stop_on_first_poll = true}};
    // A cancelled message counts as a success; the cancellation shows only in its last event.
    ASSERT_TRUE(speak(message_of(5)));

    ASSERT_EQ(m_played.size(), 2U);
    EXPECT_FALSE(m_played[0]->stopped);
    EXPECT_TRUE(m_played[1]->stopped);
    // Exact equality works because both instants come from the manual clock: the flag rises during
    // one poll and must be acted on one interval later.
    EXPECT_EQ(m_played[1]->stopped_at - m_played[1]->stop_raised, MESSAGE_PLAYER_POLL);
    EXPECT_EQ(events().back(), CANCELLED);
    // The chunk queued behind the stopped one is discarded unplayed; at most
    // the one waiting for room is left to the folder's removal.
    EXPECT_LE(m_synth_calls.load(), 4);
    // Chunk 3 is left out on purpose, since its file may still be in the folder when the last
    // event is sent.
    for (const char* gone : {"msg_chunk_0.wav", "msg_chunk_1.wav", "msg_chunk_2.wav"}) {
        EXPECT_EQ(std::count(m_folder_at_end.begin(), m_folder_at_end.end(), gone), 0) << gone;
    }
    EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(SpokenMessage, StopDuringGenerationDiscardsTheChunk) {
    // The flag goes up inside the synthesis, which still returns good samples, so the test passes
    // only if the flag is looked at again before the chunk is played.
    m_synthesize = [this](int) {
        m_stop.store(true);
        return TtsSamples(SAMPLES_PER_CHUNK, 0.25F);
    };
    ASSERT_TRUE(speak(message_of(3)));
    EXPECT_EQ(events(), (std::vector<std::string>{generating(0, 3), generating(1, 3), CANCELLED}));
    EXPECT_EQ(m_synth_calls.load(), 1);
    EXPECT_TRUE(m_played.empty());
    EXPECT_FALSE(fs::exists(folder()));
}

// A flag left from an earlier stop must not cancel the next message: a ready engine clears it at
// the start. NotReady below covers the opposite case, where a refused message leaves it raised.
TEST_F(SpokenMessage, AStopBeforeTheMessageIsCleared) {
    m_stop.store(true);
    ASSERT_TRUE(speak("Hello there."));
    EXPECT_EQ(events().back(), DONE);
    EXPECT_EQ(m_played.size(), 1U);
}

struct GenerationFailureCase {
    const char* name;
    bool throws;
    // The complete text expected on the error stream, line end included, so a second report would
    // fail the comparison.
    const char* line;

    friend void PrintTo(const GenerationFailureCase& c, std::ostream* out) { *out << c.name; }
};

// SpokenMessage is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FailingChunk : public SpokenMessage,
                     public ::testing::WithParamInterface<GenerationFailureCase> {};

// A chunk that cannot be voiced ends the generation only: the chunks before
// it are played and the message succeeds.
TEST_P(FailingChunk, EndsTheGenerationAfterTheChunksBeforeIt) {
    const GenerationFailureCase& c = GetParam();
    m_synthesize = [&c](int chunk) -> TextResult<TtsSamples> {
        // Index 2 is the third chunk, so two are played and three syntheses are counted: chunks 3
        // and 4 are not tried after the failure.
        if (chunk == 2) {
            if (c.throws) throw std::runtime_error("session lost");
            return std::unexpected<std::string>("voice not found: af_sky");
        }
        return TtsSamples(SAMPLES_PER_CHUNK, 0.25F);
    };
    ASSERT_TRUE(speak(message_of(5)));
    EXPECT_EQ(m_errors.str(), c.line);
    EXPECT_EQ(played_files(), (std::vector<std::string>{"msg_chunk_0.wav", "msg_chunk_1.wav"}));
    EXPECT_EQ(m_synth_calls.load(), 3);
    EXPECT_EQ(events().back(), DONE);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingChunk,
    ::testing::Values(
        GenerationFailureCase{"synthesis_error", false,
                              "[local_tts] generation error on chunk 2: voice not found: af_sky\n"},
        GenerationFailureCase{"synthesis_threw", true,
                              "[local_tts] generation panicked on chunk 2: task failed with an "
                              "exception: session lost\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// The script applies to the first chunk's player, the only one that gets to start.
struct PlayerFailureCase {
    const char* name;
    PlayerScript script;
    Rejection error;

    friend void PrintTo(const PlayerFailureCase& c, std::ostream* out) { *out << c.name; }
};

// The player's own refusal passes on with its kind and record.
const Rejection NO_PLAYER = Rejection::unavailable(
    "No audio player found (tried /usr/bin/pw-play, /usr/bin/aplay, /usr/bin/paplay)",
    "audio_player");

class FailingPlayer : public SpokenMessage,
                      public ::testing::WithParamInterface<PlayerFailureCase> {};

// The message still ends with "done" and removes its folder; the generation
// task, held back by the full queue, ends once the loop stops receiving.
TEST_P(FailingPlayer, EndsTheMessageWithThePlayersError) {
    const PlayerFailureCase& c = GetParam();
    m_scripts = {c.script};
    const auto spoken = speak(message_of(4));
    ASSERT_FALSE(spoken);
    EXPECT_EQ(spoken.error(), c.error);
    const std::vector<std::string> sent = events();
    // One playing event is expected even when the player refuses to start, so the event alone does
    // not prove that sound was heard.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), PLAYING), 1);
    EXPECT_EQ(sent.back(), DONE);
    EXPECT_EQ(m_played.size(), 1U);
    // Chunk 0's file is already removed after the failure; the two that may remain are the queued
    // one and the one waiting for room.
    EXPECT_TRUE(m_folder_at_end.size() <= 2 &&
                std::count(m_folder_at_end.begin(), m_folder_at_end.end(), "msg_chunk_0.wav") == 0);
    EXPECT_FALSE(fs::exists(folder()));
}

// A refusal at the start must come back unchanged, which is why NO_PLAYER is both script and
// expectation. An error while polling is plain text and gains the "Audio player error: " prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingPlayer,
    ::testing::Values(PlayerFailureCase{"none_installed", {.start_error = NO_PLAYER}, NO_PLAYER},
                      PlayerFailureCase{"state_unreadable",
                                        {.poll_error = "No child processes (os error 10)"},
                                        "Audio player error: No child processes (os error 10)"}),
    [](const auto& test) { return std::string(test.param.name); });

class NotReady : public SpokenMessage, public ::testing::WithParamInterface<TtsStatus> {};

TEST_P(NotReady, RefusesBeforeAnythingHappens) {
    // Raised first to show that the status is checked before the flag is cleared.
    m_stop.store(true);
    const auto spoken = speak("Hello there.", m_cache.path(), GetParam());
    ASSERT_FALSE(spoken);
    EXPECT_EQ(spoken.error(), "Local TTS engine not ready");
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(m_stop.load());
    EXPECT_FALSE(fs::exists(folder()));
}

// Without a name generator gtest numbers these cases from 0, so a failure in case 2 means
// Downloading and in case 4 Error.
INSTANTIATE_TEST_SUITE_P(Statuses, NotReady,
                         ::testing::Values(TtsStatus{status::Idle{}}, TtsStatus{status::Checking{}},
                                           TtsStatus{status::Downloading{40}},
                                           TtsStatus{status::Loading{}},
                                           TtsStatus{status::Error{"model missing"}}));

TEST_F(SpokenMessage, FolderFailuresEndTheMessageAfterItsFirstEvent) {
    const auto no_cache = speak("Hello there.", std::unexpected<std::string>("no home directory"));
    ASSERT_FALSE(no_cache);
    EXPECT_EQ(no_cache.error(), "failed to get cache dir: no home directory");

    // A plain file stands where the cache folder should be, so creating a folder below it fails.
    // Only the start of that message is compared.
    testing::write_file(m_cache / "not_a_folder", "x");
    const auto blocked = speak("Hello there.", m_cache / "not_a_folder");
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(
        blocked.error().message.starts_with("failed to create message dir: Not a directory"))
        << blocked.error().message;

    // Both calls record into the same list: each sent its opening event and then stopped, with no
    // closing "done".
    EXPECT_EQ(events(), (std::vector<std::string>{generating(0, 1), generating(0, 1)}));
    EXPECT_EQ(m_synth_calls.load(), 0);
}

}  // namespace
}  // namespace tolvane::local_tts::speech
