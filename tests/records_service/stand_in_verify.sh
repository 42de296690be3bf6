#!/bin/sh
# Stands in for `velkor2 --verify` until it exists: a clear of the level chosen, in as many
# ticks as the last event's, or the first line refused.
[ "$1" = --verify ] || exit 64
file=$2
sum=$(sha256sum "$file" | cut -d' ' -f1)
if [ "$(head -n 1 "$file")" != "velkor2-replay 1" ]; then
    echo "$file:1: the first line is not 'velkor2-replay 1'" >&2
    exit 2
fi
awk 'NR > 1 && $1 ~ /^[0-9]+$/ { if ($1 + 0 < last) { print FILENAME ":" NR ": TICK " $1 " is smaller than the TICK " last " before it" > "/dev/stderr"; exit 2 } last = $1 + 0 }' "$file" || exit 2
level=$(sed -n 's/^[0-9]* command 4000\([345]\)$/\1/p' "$file" | head -n 1)
[ -n "$level" ] || exit 0
ticks=$(grep -E '^[0-9]+ ' "$file" | tail -n 1 | cut -d' ' -f1)
echo "{\"level\":$((level - 2)),\"outcome\":\"clear\",\"ticks\":$ticks,\"clock_left\":5,\"fresh\":true,\"live\":false,\"sha256\":\"$sum\"}"
