#!/bin/sh
# Runs the program named by TOLVANE_E2E_PROGRAM with the driver's arguments and
# writes its exit status to TOLVANE_E2E_EXIT_FILE, so the test can read it.
"$TOLVANE_E2E_PROGRAM" "$@"
status=$?
echo "$status" > "$TOLVANE_E2E_EXIT_FILE"
exit "$status"
