#pragma once
// The two folders a zarozav engine loads from, made in a test folder: the
// resources (a tiny lexicon and vocabulary, espeak-ng's data linked from
// Debian's package) and the model folder (the echoing stand-in model, voices
// "af_heart" and "bf_emma").
//
// The lexicon turns "one" "two" "three" into "a" "bb" "ccc", "long" into 600
// "d", and "bad" into "x", whose id 999 lies outside the stand-in's table and
// fails its run. Ids: a 1, b 2, c 3, d 4, space 16, "." 17, x 999.

#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::testing {

inline constexpr float HEART = 1000.0F;
inline constexpr float EMMA = 2000.0F;
inline constexpr std::int64_t SPACE_ID = 16;
inline constexpr std::int64_t PERIOD_ID = 17;

struct ZarozavFolders {
    std::filesystem::path resources;
    std::filesystem::path model;
};

// Under `root`; `model_options` go to make_tiny_zarozav.py.
ZarozavFolders make_zarozav_folders(const std::filesystem::path& root,
                                    const std::vector<std::string>& model_options = {});

}  // namespace tolvane::testing
