#!/usr/bin/env bash
# FTP transfer side by side with the curl command line: a 200 MB file downloaded and
# uploaded on loopback through fmhost (VeUtl_DownloadFile, VeUtl_UploadFile) and through
# curl(1), against the same pyftpdlib server on 127.0.0.1, passive mode.  The two take
# turns so that a slow spell hits both alike; best of three rounds.
# Usage: bench/ftp.sh [FMHOST | BUILD_DIR]   (FTP_BENCH_MB, FTP_BENCH_ROUNDS to change)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
arg="${1:-$here/../build}"
if [ -d "$arg" ]; then fmhost="$arg/bin/fmhost"; else fmhost="$arg"; fi
[ -x "$fmhost" ] || { echo "no fmhost at $fmhost (build first)"; exit 1; }
command -v curl > /dev/null || { echo "curl is missing (scripts/install-deps.sh)"; exit 1; }
mb="${FTP_BENCH_MB:-200}"
rounds="${FTP_BENCH_ROUNDS:-3}"

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2> /dev/null || true; wait "$server_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/remote" "$work/local"
head -c "$((mb * 1048576))" /dev/urandom > "$work/remote/big.bin"
cp "$work/remote/big.bin" "$work/local/up.bin"

/usr/bin/python3 "$here/../tests/ftp/server.py" --root "$work/remote" --user bench:bench \
  > "$work/port.txt" &
server_pid=$!
for _ in $(seq 50); do grep -q PORT "$work/port.txt" 2> /dev/null && break; sleep 0.1; done
port="$(awk '/PORT/ {print $2}' "$work/port.txt")"
[ -n "$port" ] || { echo "the FTP server did not start"; exit 1; }
url="ftp://bench:bench@127.0.0.1:$port"
export VELMORA_DRIVES="C=$work/local"

# Runs "$@"; prints the wall time in nanoseconds.
timed() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" > "$work/last.txt"
  t1=$(date +%s%N)
  echo $((t1 - t0))
}
# fmhost printed an empty line: the transfer succeeded.
check_ok() {
  if [ "$(tr -d '\n' < "$work/last.txt")" != "" ]; then
    echo "transfer failed: $(cat "$work/last.txt")" >&2
    exit 1
  fi
}
same() { cmp -s "$1" "$2" || { echo "$3: the copy differs" >&2; exit 1; }; }
best() { sort -n | head -1; }

declare -A t
for kind in fm_get curl_get fm_put curl_put; do t[$kind]=""; done
for r in $(seq "$rounds"); do
  rm -f "$work/local/dl.bin" "$work/local/curl.bin"
  t[fm_get]+="$(timed "$fmhost" VeUtl_DownloadFile "URL='$url/big.bin' DEST='C:\\dl.bin' MODE=PASSIVE") "
  check_ok
  t[curl_get]+="$(timed curl -sS --ftp-pasv -o "$work/local/curl.bin" "$url/big.bin") "
  same "$work/remote/big.bin" "$work/local/dl.bin" fmhost
  same "$work/remote/big.bin" "$work/local/curl.bin" curl
  rm -f "$work/local/dl.bin" "$work/local/curl.bin" "$work/remote/up-"*.bin
  t[fm_put]+="$(timed "$fmhost" VeUtl_UploadFile "URL='$url/up-fm.bin' SRC='C:\\up.bin' MODE=PASSIVE") "
  check_ok
  t[curl_put]+="$(timed curl -sS --ftp-pasv -T "$work/local/up.bin" "$url/up-curl.bin") "
  same "$work/local/up.bin" "$work/remote/up-fm.bin" fmhost
  same "$work/local/up.bin" "$work/remote/up-curl.bin" curl
done

report() {
  local what="$1" fm curl
  fm="$(tr ' ' '\n' <<< "${t[fm_$what]}" | grep . | best)"
  curl="$(tr ' ' '\n' <<< "${t[curl_$what]}" | grep . | best)"
  awk -v what="$what" -v mb="$mb" -v fm="$fm" -v curl="$curl" 'BEGIN {
    f = mb / (fm / 1e9); c = mb / (curl / 1e9);
    printf "%-8s fmhost %8.1f MB/s   curl %8.1f MB/s   fmhost/curl %.2fx\n", what, f, c, f / c }'
}
echo "FTP on loopback, ${mb} MB, best of ${rounds}:"
report get
report put
