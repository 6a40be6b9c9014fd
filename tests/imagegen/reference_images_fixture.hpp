#pragma once
// The storyboard's reference-image fixture with real PNG files as the
// images' files, for the runs that decode them.

#include <string>
#include <string_view>

#include "storyboard/reference_images_fixture.hpp"
#include "tiny_detector.hpp"

namespace tolvane::imagegen {

using storyboard::CaseName;
using storyboard::ImageRow;

class ReferenceImagesTest : public storyboard::ReferenceImagesTest {
protected:
    // A real PNG of width x height as the image's file in the refs folder.
    void write_png(std::string_view name, int width, int height) const {
        const auto folder = storyboard::reference_images_dir(id);
        std::filesystem::create_directories(folder);
        testing::write_image(
            folder / name,
            {"-size", std::to_string(width) + "x" + std::to_string(height), "xc:#3366cc"});
    }
};

}  // namespace tolvane::imagegen
