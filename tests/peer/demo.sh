#!/usr/bin/env bash
# A local demo server for `./qv run`, which sources this file and calls
#   start_demo_server BUILD_DIR PIDS_ARRAY_NAME [smb]
# It prepares a folder that plays the queue share of the server DEMOSRV (a few
# finished, running and failed jobs of the user DEMO), maps it in the workstation's
# `ShareMap` settings and remembers the logon in `Profiles` so that the job tree shows
# it, then serves it with qvserver-sim in the background. The simulator's pid is
# appended to the named array; it also stops by itself when the calling shell ends.
#
# With "smb" the folder is also shared by a Samba server of its own on the loopback
# interface (port QV_DEMO_SMB_PORT, 4455 by default; needs root) and DEMOSRV is mapped
# to smb://127.0.0.1:PORT, so that the workstation reaches it over SMB and the logon's
# password is checked by Samba: user DEMO, password QV_DEMO_SMB_PASSWORD
# ("demo-pass" by default). The smbd's pid joins the array.

start_demo_server() {
    local build="$1" array="$2" mode="${3:-}"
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
    if [ "$mode" = smb ]; then
        start_demo_smb "$folder" "$array"
    fi
    "$sim" --folder "$folder" --accept-any --advance --parent "$$" >/dev/null 2>&1 &
    local pid=$!
    eval "$array+=(\"\$pid\")"
    printf '[qv] demo server DEMOSRV serves %s (pid %s)\n' "$folder" "$pid" >&2
}

# Shares FOLDER over SMB on the loopback interface and maps DEMOSRV there.
start_demo_smb() {
    local folder="$1" array="$2"
    local here script port="${QV_DEMO_SMB_PORT:-4455}" password="${QV_DEMO_SMB_PASSWORD:-demo-pass}"
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    script="$here/samba_share.sh"
    if [ ! -f "$script" ]; then
        printf '[qv] no SMB demo: %s is missing\n' "$script" >&2
        return 0
    fi
    local state
    if ! state="$(bash "$script" start "$folder" "$port" demo "$password")"; then
        printf '[qv] no SMB demo: the Samba server could not be started (see above)\n' >&2
        return 0
    fi
    [ -f "$state/smbd.pid" ] && eval "$array+=(\"\$(cat \"\$state/smbd.pid\")\")"
    # The settings file QSettings keeps for the workstation (INI, user scope).
    local ini="${XDG_CONFIG_HOME:-$HOME/.config}/Brennix/Quorvane Workstation.ini"
    local location="smb://127.0.0.1:$port"
    if [ -f "$ini" ] && grep -q '^DEMOSRV=' "$ini"; then
        sed -i "s|^DEMOSRV=.*\$|DEMOSRV=$location|" "$ini"
    else
        printf '[qv] no SMB demo: DEMOSRV is not mapped in %s\n' "$ini" >&2
        return 0
    fi
    printf '[qv] SMB: DEMOSRV is \\\\DEMOSRV\\$JQ on %s; log on as DEMO with the password %s\n' \
        "$location" "$password" >&2
}
