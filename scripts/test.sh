#!/usr/bin/env bash
# Sets the machine up, builds with warnings as errors and runs every test suite,
# then the C++ suites again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

bash "$root/scripts/setup.sh" "$root/build/ci" -DTOLVANE_WERROR=ON
(cd "$root/build/ci" && ctest --output-on-failure -j "$jobs")

TOLVANE_SKIP_PREPARE=1 TOLVANE_BUILD_TYPE=Debug bash "$root/scripts/setup.sh" "$root/build/asan" \
  -DTOLVANE_WERROR=ON -DTOLVANE_SANITIZE=ON
(cd "$root/build/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
  ctest --output-on-failure -j "$jobs" -LE no-sanitizer)
