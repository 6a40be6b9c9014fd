// Compiling every shot of a large project against its library: 1,000 shots
// over 20 locations, 60 characters and 40 items, in every framing and scale
// the shots of a real storyboard use. The figure to read is the time for all
// 1,000 (one iteration); it has to stay well under 100 ms, since a render
// queue compiles a whole board at once.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "promptkit_compiler/shot_compiler.hpp"
#include "promptkit_compiler/style_presets.hpp"

namespace {

using namespace tolvane::promptkit;

// Builds the records the shots refer to. Each record is stored under its own id, and board()
// rebuilds those ids from numbers, so the counts 20, 60 and 40 must match the moduli used there; a
// smaller count here would leave shots pointing at ids that are not in the library.
LibraryRecords large_library() {
    LibraryRecords library;
    for (int i = 0; i < 20; ++i) {
        Location l;
        l.id = "loc" + std::to_string(i);
        l.name = "Place " + std::to_string(i);
        l.terrain_noun = "a colossal underground hall carved beneath the world";
        l.architecture = {"rows of squared jade-green stone columns receding into darkness",
                          "a broken stair climbing the far wall"};
        l.props = {"a wet flagstone floor holding reflections",
                   "a toppled brazier",
                   "chains hanging from the vault",
                   "a heap of rubble",
                   "a cracked altar",
                   "a rusted gate"};
        // Cycles through the values 0, 1 and 2, so location 4 gets 1. The cast is unchecked, so
        // the modulus has to follow the enum if its values change.
        l.lit_fraction = static_cast<LitFraction>(i % 3);
        // Even locations get an empty light text, so both the filled and the empty case are
        // compiled.
        l.light =
            i % 2 ? "narrow openings far overhead letting down pale shafts of misty light" : "";
        l.recession = "the nearest column cut off by the frame edge, the sixth the width of a hand";
        l.plate_image = "plate" + std::to_string(i);
        library.locations[l.id] = l;
    }
    for (int i = 0; i < 60; ++i) {
        Character c;
        c.id = "char" + std::to_string(i);
        c.name = "Character " + std::to_string(i);
        c.age_markers = "gaunt and deeply lined";
        c.build = "lean, long-limbed";
        c.hair = "long silver hair and a long braided silver beard";
        c.garments = {i % 4 ? "a deep indigo robe with gold trim" : "a long coat", "soft boots"};
        c.held_prop = "a wooden staff wrapped in green vines";
        c.distance_signature =
            DistanceSignature{"a speck of indigo", "a dot of red", "a thread of a staff", {}};
        c.ref_image = "sheet" + std::to_string(i);
        library.characters[c.id] = c;
    }
    for (int i = 0; i < 40; ++i) {
        Item item;
        item.id = "item" + std::to_string(i);
        item.description = "a tall crystal monolith with a sapphire-blue inner glow";
        // Odd items carry a reference image and even ones none.
        item.ref_image =
            i % 2 ? std::optional<std::string>("prop" + std::to_string(i)) : std::nullopt;
        library.items[item.id] = item;
    }
    return library;
}

// Derives each field from the shot's number, with no randomness, so every run compiles the same
// board and timings can be compared.
std::vector<Shot> board() {
    std::vector<Shot> shots;
    for (int i = 0; i < 1000; ++i) {
        Shot s;
        s.location_id = "loc" + std::to_string(i % 20);
        // Shot 59 pairs char59 with char6, since (59 + 7) % 60 is 6; an offset of 7 cannot give
        // the same character twice. When i is a multiple of 5 both stand on the left, as in shot
        // 5.
        s.cast = {{"char" + std::to_string(i % 60), Placement::Left, "stepped forward"},
                  {"char" + std::to_string((i + 7) % 60),
                   i % 5 ? Placement::Right : Placement::Left, std::nullopt}};
        // Every third shot keeps one character, starting with shot 0.
        if (i % 3 == 0) s.cast.pop_back();
        // The offset 3 is odd and 40 is even, so one item has an odd number and the other an even
        // one: each shot mixes an item that has an image with one that has none. Shot 39 takes
        // item39 and item2.
        s.item_ids = {"item" + std::to_string(i % 40), "item" + std::to_string((i + 3) % 40)};
        s.beat = "she has just stepped forward, the red ribbon trailing behind her";
        // Framing, scale and camera height repeat together after 60 shots, the least common
        // multiple of 6, 5 and 4. Framing and height share the factor 2, so an even framing meets
        // even heights alone.
        s.framing = static_cast<Framing>(i % 6);
        s.subject_scale = static_cast<Scale>(i % 5);
        s.camera_height = static_cast<CameraHeight>(i % 4);
        s.quality = i % 2 ? Quality::Final : Quality::Draft;
        shots.push_back(std::move(s));
    }
    return shots;
}

void compile_large_board(benchmark::State& state) {
    const LibraryRecords library = large_library();
    const StyleBible style = preset_cinematic_concept_art();
    const std::vector<Shot> shots = board();
    // One iteration is the whole board; the library, style and shots are built before the loop and
    // stay out of the time.
    for (auto _ : state) {
        for (const Shot& shot : shots) benchmark::DoNotOptimize(compile_shot(shot, library, style));
    }
    state.counters["shots"] = static_cast<double>(shots.size());
}

BENCHMARK(compile_large_board)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
