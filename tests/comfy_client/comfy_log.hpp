#pragma once
// The "comfy" log events of one test, read back as console lines.

#include "support/captured_log.hpp"

namespace tolvane::imagegen::comfy {

class ComfyLog : public tolvane::testing::CapturedLog {
public:
    ComfyLog() : CapturedLog("off,comfy=debug") {}
};

}  // namespace tolvane::imagegen::comfy
