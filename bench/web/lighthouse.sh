#!/usr/bin/env bash
# Lighthouse's performance score of the page, phone and desktop: the median of ROUNDS runs each,
# judged against 0.95. The test suite judges the page's accessibility and best practices; this,
# a measure of time, runs on a machine left alone.
#
#   bench/web/lighthouse.sh WEB_BUILD_DIR [ROUNDS]
set -euo pipefail

build=${1:?usage: lighthouse.sh WEB_BUILD_DIR [ROUNDS]}
rounds=${2:-7}
[ -d "$build/dist" ] || { echo "lighthouse.sh: no page at $build/dist" >&2; exit 1; }
here=$(cd "$(dirname "$0")/../.." && pwd)
exec /usr/bin/python3 "$here/tests/web/page_audit_test.py" "$build/dist" "$build/npm" \
  --performance "$rounds"
