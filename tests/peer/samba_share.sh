#!/bin/bash
# A Samba server of its own for the tests: shares DIR as "$JQ" on 127.0.0.1:PORT only,
# with one account, everything it keeps (configuration, accounts, locks, log) in a
# temporary folder of its own. Needs root (smbd, useradd, smbpasswd).
#
#   samba_share.sh start DIR PORT USER PASSWORD [DOMAIN [SHARE]]   prints the state folder
#     (SHARE is "$JQ" unless given: another name plays a server without the queue share)
#     (the environment's QV_SAMBA_GLOBAL, lines of settings, is added to [global])
#   samba_share.sh stop DIR
#   samba_share.sh account DIR USER PASSWORD   makes or changes an account of the running
#     server, which may then use the share as well
#
# With QV_SAMBA_LIFELINE_FD=N, fd N is the reading end of a pipe whose writing end only
# the caller holds: when that end closes, however the caller ended (even killed), a
# watcher of its own kills the server and removes its state folder, so that a test that
# dies leaves no server behind.
set -u

state_of() {
    # One state folder per shared folder, so that stop finds what start made.
    local key
    key=$(printf '%s' "$(realpath -m "$1")" | md5sum | cut -c1-16)
    printf '%s/qv-samba-%s' "${TMPDIR:-/tmp}" "$key"
}

fail() {
    echo "samba_share.sh: $*" >&2
    exit 1
}

# Kills every process of the server's session (smbd is its leader, so the session's id
# is smbd's pid): the processes serving sessions and the helpers smbd started, also one
# that has put itself into a process group of its own.
kill_session() {
    local sid=$1 stat rest fields
    kill -KILL -- "-$sid" 2>/dev/null
    for stat in /proc/[0-9]*/stat; do
        read -r rest 2>/dev/null < "$stat" || continue
        # After the command's closing parenthesis: state ppid pgrp session ...
        read -r -a fields <<< "${rest##*) }"
        [ "${fields[3]:-}" = "$sid" ] || continue
        stat=${stat#/proc/}
        kill -KILL "${stat%/stat}" 2>/dev/null
    done
}

stop_share() {
    local dir=$1 state pid
    state=$(state_of "$dir")
    [ -d "$state" ] || return 0
    if [ -f "$state/smbd.pid" ]; then
        pid=$(cat "$state/smbd.pid")
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null
            for _ in $(seq 50); do
                # Gone, or ended and waiting to be reaped by whoever adopted it.
                kill -0 "$pid" 2>/dev/null || break
                [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ] && break
                sleep 0.1
            done
            kill_session "$pid"
        fi
    fi
    rm -rf "$state"
}

# Runs in a session of its own (an interrupt from the terminal reaches the caller's group,
# not this): waits until the caller's end of the lifeline on fd 3 closes, then ends the
# server unless it was stopped (or another one started in its state folder) meanwhile.
watch_owner() {
    local state=$1 pid=$2
    while read -r -u 3 _; do :; done
    [ "$(cat "$state/smbd.pid" 2>/dev/null)" = "$pid" ] || exit 0
    kill_session "$pid"
    rm -rf "$state"
}

start_share() {
    [ $# -ge 4 ] || fail "usage: start DIR PORT USER PASSWORD [DOMAIN [SHARE]]"
    local dir=$1 port=$2 user=$3 password=$4 domain=${5:-QVTEST} share=${6:-\$JQ}
    [ "$(id -u)" -eq 0 ] || fail "smbd needs root (run ./qv test as root)"
    local lifeline=
    if [ -n "${QV_SAMBA_LIFELINE_FD:-}" ]; then
        [[ $QV_SAMBA_LIFELINE_FD =~ ^[0-9]+$ ]] && { : <&"$QV_SAMBA_LIFELINE_FD"; } 2>/dev/null \
            || fail "QV_SAMBA_LIFELINE_FD=$QV_SAMBA_LIFELINE_FD is no open file descriptor"
        lifeline=$QV_SAMBA_LIFELINE_FD
    fi
    command -v smbd >/dev/null || fail "smbd is not installed (./qv test installs samba)"
    [ -d "$dir" ] || fail "no such folder: $dir"
    dir=$(realpath "$dir")

    stop_share "$dir"
    local state
    state=$(state_of "$dir")
    mkdir -p "$state"/{private,lock,state,cache,pid,ncalrpc,binddns} || fail "cannot make $state"
    chmod 700 "$state/private"

    cat > "$state/smb.conf" <<CONF
[global]
    server role = standalone server
    workgroup = $domain
    netbios name = QVTESTSMB
    disable netbios = yes
    smb ports = $port
    interfaces = 127.0.0.1
    bind interfaces only = yes
    server min protocol = SMB2
    server signing = mandatory
    map to guest = never
    passdb backend = tdbsam:$state/private/passdb.tdb
    private dir = $state/private
    lock directory = $state/lock
    state directory = $state/state
    cache directory = $state/cache
    pid directory = $state/pid
    ncalrpc dir = $state/ncalrpc
    binddns dir = $state/binddns
    log file = $state/smbd.log
    max log size = 0
    log level = 1
    load printers = no
    printing = bsd
    printcap name = /dev/null
    disable spoolss = yes
    usershare path =
    store dos attributes = no
    ea support = no
    vfs objects =
    kernel oplocks = no
${QV_SAMBA_GLOBAL:-}

[$share]
    path = $dir
    read only = no
    browseable = no
    valid users = $user
    # The simulated server works in this folder as root; the account acts as root
    # too, so that both see and change the same files.
    force user = root
    force group = root
    create mask = 0666
    directory mask = 0777
CONF

    if ! id "$user" >/dev/null 2>&1; then
        # Another test may be making the same account at the same moment.
        useradd -M -s /usr/sbin/nologin "$user" 2>/dev/null || id "$user" >/dev/null 2>&1 \
            || fail "cannot make the account $user"
    fi
    printf '%s\n%s\n' "$password" "$password" \
        | smbpasswd -c "$state/smb.conf" -a -s "$user" >/dev/null 2>"$state/smbpasswd.err" \
        || fail "smbpasswd failed: $(cat "$state/smbpasswd.err")"

    # A session of its own: when smbd ends it signals its whole process group, which
    # must not be the caller's.
    setsid smbd --foreground --no-process-group --configfile="$state/smb.conf" \
        </dev/null >>"$state/smbd.out" 2>&1 &
    local pid=$!
    echo "$pid" > "$state/smbd.pid"
    if [ -n "$lifeline" ]; then
        setsid /bin/bash "${BASH_SOURCE[0]}" watch "$state" "$pid" \
            3<&"$lifeline" </dev/null >/dev/null 2>&1 &
    fi

    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            fail "smbd ended at start: $(tail -5 "$state/smbd.out" "$state/smbd.log" 2>/dev/null)"
        fi
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$state"
            return 0
        fi
        sleep 0.1
    done
    stop_share "$dir"
    fail "smbd did not answer on port $port"
}

set_account() {
    [ $# -ge 3 ] || fail "usage: account DIR USER PASSWORD"
    local dir user=$2 password=$3 state
    dir=$(realpath "$1")
    state=$(state_of "$dir")
    [ -f "$state/smb.conf" ] || fail "no server shares $dir"
    if ! id "$user" >/dev/null 2>&1; then
        useradd -M -s /usr/sbin/nologin "$user" 2>/dev/null || id "$user" >/dev/null 2>&1 \
            || fail "cannot make the account $user"
    fi
    printf '%s\n%s\n' "$password" "$password" \
        | smbpasswd -c "$state/smb.conf" -a -s "$user" >/dev/null 2>"$state/smbpasswd.err" \
        || fail "smbpasswd failed: $(cat "$state/smbpasswd.err")"
    if ! grep -Eq "^ *valid users = (.* )?$user( |\$)" "$state/smb.conf"; then
        sed -i "s/^\( *valid users = .*\)\$/\1 $user/" "$state/smb.conf"
        # The server reads its settings again; sessions made from now on see them.
        kill -HUP "$(cat "$state/smbd.pid")" 2>/dev/null || fail "the server of $dir does not run"
    fi
}

case "${1:-}" in
start) shift; start_share "$@" ;;
account) shift; set_account "$@" ;;
stop) [ $# -ge 2 ] || fail "usage: stop DIR"; stop_share "$2" ;;
watch) [ $# -ge 3 ] || fail "usage: watch STATE PID"; watch_owner "$2" "$3" ;;
*) fail "usage: start DIR PORT USER PASSWORD [DOMAIN [SHARE]] | stop DIR | account DIR USER PASSWORD" ;;
esac
