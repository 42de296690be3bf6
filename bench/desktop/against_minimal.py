#!/usr/bin/env python3
"""The figures of velkor2 and of the minimal GTK window side by side: each one's values, median
and spread, then the ratio of the medians and velkor2's worst value.

    against_minimal.py FIGURE "VELKOR2 VALUES" "MINIMAL VALUES"   (milliseconds)"""
import statistics
import sys

figure, game, minimal = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
game = [float(x) for x in game]
minimal = [float(x) for x in minimal]
for name, values in (("velkor2", game), ("minimal GTK window", minimal)):
    print(f"{name}: {' '.join(f'{v:.1f}' for v in values)} ms; median "
          f"{statistics.median(values):.1f} ms ({min(values):.1f}-{max(values):.1f})")
print(f"{figure}: {statistics.median(game) / statistics.median(minimal):.2f}x the minimal window, "
      f"velkor2 at most {max(game):.1f} ms")
