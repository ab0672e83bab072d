#!/usr/bin/env bash
# Prints how many of this machine's cores sat idle over the last second, or
# ran only work at the lowest priority (which gives way): a measure of what
# other work on the machine leaves. At least 0.
set -euo pipefail
sample() { awk '/^cpu / { print $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9, $3 + $5 + $6 }' /proc/stat; }
read -r total1 free1 < <(sample)
sleep 1
read -r total2 free2 < <(sample)
cores=$(nproc 2>/dev/null || echo 2)
echo $(( (free2 - free1) * cores / (total2 - total1 > 0 ? total2 - total1 : 1) ))
