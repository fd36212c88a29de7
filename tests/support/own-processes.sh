#!/bin/sh
# Runs a test in a PID namespace of its own (with its own /proc), so that the processes it
# looks for by name are its own and never those of another run of the suite on this machine.
# As root that needs nothing more; elsewhere a user namespace is tried too. Where neither is
# permitted the test runs as it is, told why in BGATE_SHARED_PROCESSES, and skips what
# another run's processes could disturb.
# It also gets a TMPDIR of its own: Wine names a server's socket folder after the prefix's
# device and inode, so a lingering server of another run's deleted prefix could otherwise
# answer this run's new prefix when the inode is used again.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/own-processes.XXXXXX") || exit 1
TMPDIR=$tmp
export TMPDIR
status=0
ran=0
for how in "" "--user --map-root-user"; do
    # shellcheck disable=SC2086
    if why=$(unshare $how --pid --fork --mount-proc --kill-child true 2>&1); then
        # A shell is the namespace's first process, not the test: the first process is spared
        # signals it has no handler for, which programs such as xvfb-run rely on.
        # shellcheck disable=SC2086,SC2016
        unshare $how --pid --fork --mount-proc --kill-child sh -c '"$@" & wait $!' sh "$@"
        status=$?
        ran=1
        break
    fi
done
if [ "$ran" -eq 0 ]; then
    BGATE_SHARED_PROCESSES="no PID namespace could be made here (unshare: ${why:-not found})"
    export BGATE_SHARED_PROCESSES
    "$@"
    status=$?
fi
# The namespace's processes are gone with its first one; what they left in TMPDIR goes too.
rm -rf "$tmp" 2>/dev/null || true
exit "$status"
