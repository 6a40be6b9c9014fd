#!/usr/bin/env bash
# The run command with a data folder it cannot use stops before it sets anything
# up or builds, saying so in the dashboard's words. It runs from a copy whose
# set-up step only says that it ran.
#   check_run_data_folder.sh <run.sh>
set -euo pipefail
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/repo/scripts" "$scratch/work"
cp "$1" "$scratch/repo/scripts/run.sh"
printf '#!/usr/bin/env bash\necho "set-up ran" >&2\nexit 3\n' > "$scratch/repo/scripts/setup.sh"
touch "$scratch/work/in-the-way"
status=0

# TOLVANE_DATA_DIR as given | the folder the sentence names (run from $scratch/work)
cases=(
  "$scratch/work/in-the-way|$scratch/work/in-the-way"
  "in-the-way/studio|$scratch/work/in-the-way/studio"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r given named <<< "$entry"
  expected="Tolvane Studio cannot use its data folder $named: Not a directory (os error 20). Free it or point TOLVANE_DATA_DIR at a folder you can write, then start again."
  said="$(cd "$scratch/work" && env -u TOLVANE_API_BASE_URL TOLVANE_DATA_DIR="$given" \
    timeout 20 bash "$scratch/repo/scripts/run.sh" 2>&1 >/dev/null)" && code=0 || code=$?
  if [[ "$code" != 1 || "$said" != "$expected" ]]; then
    printf 'TOLVANE_DATA_DIR=%s: exit %s, said:\n%s\nexpected exit 1 and:\n%s\n' \
      "$given" "$code" "$said" "$expected"
    status=1
  fi
done
exit "$status"
