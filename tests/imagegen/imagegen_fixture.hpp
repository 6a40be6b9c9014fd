#pragma once
// The storyboard's shot-media fixture (two real projects, one shot, direct SQL
// for the media rows), which the generation runs start from.

#include "storyboard/shot_media_fixture.hpp"

namespace tolvane::imagegen {

using ImagegenTest = storyboard::ShotMediaTest;
using testing::error_of;
using testing::value_of;

}  // namespace tolvane::imagegen
