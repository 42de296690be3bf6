#!/usr/bin/env bash
# Installs the Debian packages named in the given lists that are not installed yet.
# Usage: scripts/install-packages.sh LIST...   (as root, or through sudo)
set -euo pipefail

want=()
for list in "$@"; do
  while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || want+=("$pkg")
  done < "$list"
done
[[ ${#want[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-packages: need root or sudo to install: ${want[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
for pkg in "${want[@]}"; do
  if [[ "$pkg" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
  fi
done
echo "install-packages: installing ${want[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q "${want[@]}"
