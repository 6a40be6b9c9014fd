#pragma once
// The user's crash-report decision, one boolean kept in
// telemetry-consent.json in the application directory. A missing or unusable
// file means consent: crash reports stay on until the user turns them off.
// Storing a decision writes the file and changes nothing else.
//
// Threads: any thread; no lock (the last write wins).

#include <boost/describe/class.hpp>

#include "infra/result.hpp"

namespace tolvane::telemetry {

struct TelemetryConsent {
    bool crash_reporting = true;
};
BOOST_DESCRIBE_STRUCT(TelemetryConsent, (), (crash_reporting))

// The stored decision; true when the file is missing, unreadable, not UTF-8,
// or does not parse as an object with a boolean "crash_reporting". Logs nothing.
bool crash_reporting_enabled();

// Command bodies. get never fails. set creates the application directory when
// missing and replaces the file atomically, as pretty-printed JSON; its errors
// are texts: "Failed to create dir: {}" or "Write: {}" with the OS error's
// message. A failure leaves the previous file as it was.
TelemetryConsent get_telemetry_consent();
TextResult<void> set_telemetry_consent(const TelemetryConsent& consent);

}  // namespace tolvane::telemetry
