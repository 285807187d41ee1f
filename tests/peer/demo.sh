#!/usr/bin/env bash
# A local demo server for `./qv run`, which sources this file and calls
#   start_demo_server BUILD_DIR PIDS_ARRAY_NAME
# It prepares a folder that plays the queue share of the server DEMOSRV (a few
# finished, running and failed jobs of the user DEMO), maps it in the workstation's
# `ShareMap` settings and remembers the logon in `Profiles` so that the job tree shows
# it, then serves it with qvserver-sim in the background. The simulator's pid is
# appended to the named array; it also stops by itself when the calling shell ends.

start_demo_server() {
    local build="$1" array="$2"
    local sim="$build/tests/peer/qvserver-sim"
    if [ ! -x "$sim" ]; then
        printf '[qv] no demo server: %s is not built\n' "$sim" >&2
        return 0
    fi

    local base="${XDG_RUNTIME_DIR:-/tmp}"
    local folder="$base/qv-demo-server-$(id -u)"
    # Reuse the folder of an earlier run only when it is ours.
    if [ -e "$folder" ] && { [ ! -d "$folder" ] || [ ! -O "$folder" ] || [ -L "$folder" ]; }; then
        folder="$(mktemp -d "$base/qv-demo-server-XXXXXX")" || return 0
    fi
    mkdir -p "$folder" && chmod 700 "$folder" || return 0

    # Jobs and settings first, so that the workstation finds them when it starts.
    if ! "$sim" --folder "$folder" --seed-demo DEMO --register DEMOSRV --once >/dev/null 2>&1; then
        printf '[qv] the demo server could not be prepared in %s\n' "$folder" >&2
        return 0
    fi
    "$sim" --folder "$folder" --accept-any --advance --parent "$$" >/dev/null 2>&1 &
    local pid=$!
    eval "$array+=(\"\$pid\")"
    printf '[qv] demo server DEMOSRV serves %s (pid %s)\n' "$folder" "$pid" >&2
}
