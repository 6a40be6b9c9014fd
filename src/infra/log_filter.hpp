#pragma once
// Which log events pass: a list of directives in the usual env-filter syntax,
// comma-separated, e.g. "info,llm=debug,curl=warn". A bare level applies to
// every target no other entry names; "target=level" applies to that target and
// the module paths beneath it ("studio_lib" covers "studio_lib::infra"), the
// longest match winning; a target covered by no entry is disabled; empty
// entries are skipped. Levels: trace, debug, info, warn, error, off (any case).
//
// Errors: parsing never fails; entries that do not parse are returned so the
// caller can report them, and are otherwise ignored.
// Threads: a parsed filter is immutable and safe to read from any thread.

#include <string>
#include <string_view>
#include <vector>

#include "infra/log.hpp"

namespace tolvane::log {

// The most verbose level a directive lets through; Off lets nothing through.
enum class LevelFilter { Trace, Debug, Info, Warn, Error, Off };

class LogFilter {
public:
    struct Parsed;
    static Parsed parse(std::string_view directives);

    bool enabled(Level level, std::string_view target) const;
    // The most verbose level any entry allows (Off when none does): a cheap
    // first test that needs no target.
    LevelFilter most_verbose() const;

private:
    struct TargetDirective {
        std::string target;
        LevelFilter level;
    };

    LevelFilter m_default = LevelFilter::Off;
    // Longest target first, so the first match is the most specific.
    std::vector<TargetDirective> m_targets;
};

struct LogFilter::Parsed {
    LogFilter filter;
    std::vector<std::string> invalid_entries;
};

}  // namespace tolvane::log
