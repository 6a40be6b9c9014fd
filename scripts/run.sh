#!/usr/bin/env bash
# Sets the machine up, builds the application (no tests), and starts it. Unless
# TOLVANE_API_BASE_URL names a cloud service already, the cloud stand-in runs
# beside it on a free loopback port, keeping its accounts in the data folder and
# serving the generated test models of every local engine, and stops with it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/app"

# Makes the folder and its parents; on failure prints the system's words for it
# as the application gives them ("Not a directory (os error 20)").
make_folder() {
  perl -e '
    my ($folder) = @ARGV;
    my $at = $folder =~ m{^/} ? "" : ".";
    for my $part (grep { $_ ne "" } split m{/+}, $folder) {
      $at .= "/$part";
      # Something that is not a folder is left for the next step to run into.
      next if -e $at || mkdir $at;
      printf "%s (os error %d)\n", $!, $! + 0;
      exit 1;
    }' "$1"
}

# The stand-in keeps its accounts in the data folder. One that cannot be used is
# told in the dashboard's words before the build, not by mkdir after it.
if [ -z "${TOLVANE_API_BASE_URL:-}" ]; then
  data_dir="${TOLVANE_DATA_DIR:-$HOME/tolvane/studio}"
  [[ "$data_dir" == /* ]] || data_dir="$PWD/$data_dir"
  if ! reason="$(make_folder "$data_dir/standins")"; then
    echo "Tolvane Studio cannot use its data folder $data_dir: $reason. Free it or point TOLVANE_DATA_DIR at a folder you can write, then start again." >&2
    exit 1
  fi
fi

bash "$root/scripts/setup.sh" --app "$build"
bin="$build/bin"

if [ -z "${TOLVANE_API_BASE_URL:-}" ]; then
  # The stand-in ends when its standard input closes: this script holds the
  # pipe's other end until the application is gone.
  coproc cloud {
    exec "$bin/tolvane-cloud-standin" --port 0 --data "$data_dir/standins/cloud.json" \
      --files "$build/model-store"
  }
  trap 'kill "$cloud_PID" 2>/dev/null || true' EXIT
  read -r -t 30 announced <&"${cloud[0]}" || { echo "the cloud stand-in did not start" >&2; exit 1; }
  port="${announced##*:}"
  export TOLVANE_API_BASE_URL="http://127.0.0.1:$port"
  echo "cloud stand-in at $TOLVANE_API_BASE_URL" >&2
fi

app="$bin/tolvane-studio"
# Without a display (a fresh server, a container) the window opens on a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a "$app" "$@"
else
  "$app" "$@"
fi
