#!/usr/bin/env bash
# Fetches the text-only Debian data packages that the default dictionaries'
# corpora come from and unpacks them into a cache folder:
#   fetch_sources.sh CACHE PACKAGE...
# CACHE/debs holds the .deb files, CACHE/unpacked/<package> their contents and
# CACHE/unpacked/<package>.stamp the name of the .deb it was unpacked from.
# The packages are not installed: installing them would pull in the office
# suite, the image editor, a web browser and TeX. Nothing is fetched when the
# cache already holds every package.
set -euo pipefail

cache=$1
shift
mkdir -p "$cache/debs" "$cache/unpacked"

missing=()
for p in "$@"; do
  if ! compgen -G "$cache/debs/${p}_*.deb" >/dev/null; then
    missing+=("$p")
  fi
done

download() {
  (cd "$cache/debs" && apt-get download -q "$@") >"$cache/download.log" 2>&1
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "fetching: ${missing[*]}"
  # apt-get download needs the package lists; refresh them once if it fails.
  if ! download "${missing[@]}"; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    if ! download "${missing[@]}"; then
      cat "$cache/download.log" >&2
      echo "fetch_sources: could not download ${missing[*]}" >&2
      exit 1
    fi
  fi
fi

# Each package unpacks into a folder of its own, so they are unpacked side by side; the stamp
# is written last, so an interrupted unpack is done again next time.
unpack() {
  local p=$1 deb stamp
  # The newest .deb of the package if several versions piled up.
  deb=$(ls -1 "$cache/debs/${p}_"*.deb | sort -V | tail -n 1)
  stamp="$cache/unpacked/$p.stamp"
  if [ -d "$cache/unpacked/$p" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(basename "$deb")" ]; then
    return 0
  fi
  echo "unpacking $(basename "$deb")"
  rm -rf "$cache/unpacked/$p" "$stamp"
  dpkg-deb -x "$deb" "$cache/unpacked/$p"
  basename "$deb" >"$stamp"
}
pids=()
for p in $(printf '%s\n' "$@" | sort -u); do
  unpack "$p" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
[ "$failed" -eq 0 ] || { echo "fetch_sources: unpacking failed" >&2; exit 1; }
