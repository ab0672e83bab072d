#!/usr/bin/env bash
# Prints how many jobs of one kind this machine can run at once: the cores,
# capped by the memory each job may need at its peak.
#   machine-jobs.sh MB_PER_JOB [CORES_PER_JOB]
# The callers' figures: a compiler at -O2 -g peaks near 1.2 GB on our
# heaviest units; a browser test file runs a server and a Chromium, about
# 1 GB and one busy core (it waits on its page about half the time). The
# result is at least 1.
set -euo pipefail
mb_per_job="${1:?MB per job}"
cores_per_job="${2:-1}"
cores=$(nproc 2>/dev/null || echo 2)
avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
by_cores=$(( cores / cores_per_job ))
by_memory=$(( avail_kb / 1024 / mb_per_job ))
jobs=$(( by_cores < by_memory ? by_cores : by_memory ))
[ "$jobs" -ge 1 ] || jobs=1
echo "$jobs"
