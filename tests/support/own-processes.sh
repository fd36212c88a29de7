#!/bin/sh
# Runs a test in a PID namespace of its own (with its own /proc), so that the processes it
# looks for by name are its own and never those of another run of the suite on this machine.
# As root that needs nothing more; elsewhere a user namespace is tried too. Where neither is
# permitted the test runs as it is, told why in BGATE_SHARED_PROCESSES, and skips what
# another run's processes could disturb.
set -u
for how in "" "--user --map-root-user"; do
    # shellcheck disable=SC2086
    if why=$(unshare $how --pid --fork --mount-proc --kill-child true 2>&1); then
        # A shell is the namespace's first process, not the test: the first process is spared
        # signals it has no handler for, which programs such as xvfb-run rely on.
        # shellcheck disable=SC2086,SC2016
        exec unshare $how --pid --fork --mount-proc --kill-child sh -c '"$@" & wait $!' sh "$@"
    fi
done
BGATE_SHARED_PROCESSES="no PID namespace could be made here (unshare: ${why:-not found})"
export BGATE_SHARED_PROCESSES
exec "$@"
