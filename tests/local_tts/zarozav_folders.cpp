/*
 * Writes a small but complete pair of folders that ZarozavEngine::load accepts: a lexicon and
 * vocabulary, a link to the eSpeak data, a generated model and two numbered voices. The words and
 * ids are chosen so that a test can tell from the ids alone which lexicon entry was used.
 */
#include "zarozav_folders.hpp"

#include <string>

#include "local_tts/zarozav_engine.hpp"
#include "numbered_voices.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"

namespace tolvane::testing {

ZarozavFolders make_zarozav_folders(const std::filesystem::path& root,
                                    const std::vector<std::string>& model_options) {
    const ZarozavFolders folders{root / "resources", root / "zarozav"};
    // The phoneme q has no id in the vocabulary below, so taking the VERB form of "Two" or the
    // silver entry for "one" would not give the expected ids.
    write_file(folders.resources / "tolvane_lexicon.json",
               R"({"gold": {"one": "a", "Two": {"DEFAULT": "bb", "VERB": "q"}, "three": "ccc",)"
               R"( "long": ")" +
                   std::string(600, 'd') + R"(", "bad": "x"}, "silver": {"one": "q"}})");
    write_file(folders.resources / "tolvane_vocab.json",
               R"({"a": 1, "b": 2, "c": 3, "d": 4, " ": 16, ".": 17, "x": 999})");
    // Creating the link throws if the name is already taken, so each call needs a fresh root.
    std::filesystem::create_directory_symlink(TOLVANE_TEST_ESPEAK_DATA,
                                              folders.resources / "espeak-ng-data");

    // The generator takes the output path first and the options after it.
    std::vector<std::string> arguments{
        (folders.model / std::string(local_tts::ZAROZAV_MODEL_FILE)).string()};
    arguments.insert(arguments.end(), model_options.begin(), model_options.end());
    // This also makes the model folder itself, where the generator is told to put its file.
    std::filesystem::create_directories(folders.model / "voices");
    run_generator("make_tiny_zarozav.py", arguments);
    write_file(folders.model / "voices/af_heart.bin", voice_file_bytes(numbered_voice(HEART)));
    write_file(folders.model / "voices/bf_emma.bin", voice_file_bytes(numbered_voice(EMMA)));
    return folders;
}

}  // namespace tolvane::testing
