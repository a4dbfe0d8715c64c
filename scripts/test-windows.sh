#!/usr/bin/env bash
# Tests of the Windows cross build under Wine: the unit tests, then fmhost.exe with real
# calls over a temporary folder seen as drive T:, pictures, and FTP against a server on
# 127.0.0.1.  Wine runs in a prefix of its own in a temporary folder, headless.
#   scripts/test-windows.sh BUILD_DIR [win64|win32]
# win64 (the default) checks a 64-bit build (VELMORA2.fmx64), win32 a 32-bit one
# (VELMORA2.fmx, run by 32-bit Wine).  WINE names the Wine program (default: wine).
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-win-tests}
ARCH=${2:-win64}
BIN=$(cd "$BUILD/bin" && pwd)
SRC=$(pwd)
WINE=${WINE:-wine}
case "$ARCH" in
  win64) MODULE=VELMORA2.fmx64 OBJDUMP=x86_64-w64-mingw32-objdump FORMAT=pei-x86-64 ;;
  win32) MODULE=VELMORA2.fmx OBJDUMP=i686-w64-mingw32-objdump FORMAT=pei-i386 ;;
  *)
    echo "usage: $0 BUILD_DIR [win64|win32]" >&2
    exit 2
    ;;
esac

WORK=$(mktemp -d /tmp/velmora-win-XXXXXX)
export WINEPREFIX="$WORK/prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts; no display is needed for these calls.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
FTP_PID=""
TRICKLE_PID=""
XVFB_PID=""

cleanup() {
  [ -n "$FTP_PID" ] && kill "$FTP_PID" 2>/dev/null
  [ -n "$TRICKLE_PID" ] && kill "$TRICKLE_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wineserver -k 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# expect NAME EXPECTED ACTUAL: the whole answer line.
expect() {
  if [ "$2" == "$3" ]; then echo "ok   $1"; else fail "$1: expected [$2], got [$3]"; fi
}
# expect_has NAME PART ACTUAL: a part of the answer line.
expect_has() {
  if [[ "$3" == *"$2"* ]]; then echo "ok   $1"; else fail "$1: [$2] not in [$3]"; fi
}
# One call through fmhost.exe; its one answer line.
call() {
  (cd "$BIN" && "$WINE" fmhost.exe "$@" 2>/dev/null) | tr -d '\r'
}
# call_within SECONDS ...: a call that must end by itself; killed after SECONDS.
call_within() {
  local seconds=$1
  shift
  (cd "$BIN" && timeout -k 5 "$seconds" "$WINE" fmhost.exe "$@" 2>/dev/null) | tr -d '\r'
}

echo "== Wine prefix"
wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
mkdir -p "$WORK/drive"
ln -s "$WORK/drive" "$WINEPREFIX/dosdevices/t:"
# The running Wine server learns of new drives only when it starts again.
wineserver -k
wineserver -w

echo "== unit tests"
# Wine's JPEG encoder ignores the quality it is given (the system's own honours it), so
# the one test that compares file sizes across qualities is left to Windows itself.
WINE_GAPS="Encoders.JpegStaysCloseAndKeepsDensityAndQualityCounts"
(cd "$BIN" && "$WINE" unit_tests.exe --gtest_brief=1 --gtest_filter="-$WINE_GAPS" 2>&1) |
  tr -d '\r' | tail -n 30
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "unit tests"

echo "== module and host"
version=$(sed -n 's/^project(Velmora2 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
expect "version from the VERSIONINFO resource" "VERSION=${version//./, }" \
  "$(call VeUtl_Version '')"
expect "rectangle arithmetic" "50,50,110,110" \
  "$(call VeUtl_CalcRect 'RECT=0,0,100,100 INTERSECT=50,50,200,200 OFFSET=10,10')"
# The host asks for the entry by its plain name: no other export, no @4 of __stdcall.
expect "the module's one export" "FMExternCallProc" \
  "$("$OBJDUMP" -p "$BIN/$MODULE" | sed -nE 's/^\s+\[ *[0-9]+\] ([A-Za-z_@?].*)$/\1/p' | tr '\n' ' ' |
    sed 's/ $//')"
expect "the module's export table names its file" "$MODULE" \
  "$("$OBJDUMP" -p "$BIN/$MODULE" | sed -nE 's/^Name\s+[0-9a-f]+ (.*)$/\1/p')"
# The runtime is linked in: the files import from the system and from the host library only.
for file in "$MODULE" FMWrapper.dll fmhost.exe; do
  expect_has "$file is $FORMAT" "file format $FORMAT" "$("$OBJDUMP" -p "$BIN/$file" | head -3)"
  expect "$file imports no runtime DLL" "" \
    "$("$OBJDUMP" -p "$BIN/$file" | sed -nE 's/^\s*DLL Name: (lib.*)$/\1/ip' | tr '\n' ' ')"
done
OBJDUMP="$OBJDUMP" bash scripts/check-host-names.sh windows "$BIN/$MODULE" ||
  fail "the module's host imports"

echo "== files on drive T:"
D="$WORK/drive"
printf 'hello\n' > "$D/a.txt"
mkdir "$D/sub"
touch -d '2020-05-06 07:08:09' "$D/a.txt"
answer=$(call VeUtl_FileInfo 'PATH=T:\\a.txt EXTRA')
expect_has "FileInfo name, kind and size" "NAME='a.txt' KIND=file SIZE=6" "$answer"
expect_has "FileInfo place" "LOCATION='T:\\\\' PATH='T:\\\\a.txt'" "$answer"
expect_has "FileInfo modification date" "MODIFIEDDATE=2020.5.6" "$answer"
expect "FolderItemCount" "2" "$(call VeUtl_FolderItemCount 'PATH=T:\\')"
expect "CopyFile into a folder" "" "$(call VeUtl_CopyFile 'SRC=T:\\a.txt DEST=T:\\sub')"
cmp -s "$D/a.txt" "$D/sub/a.txt" || fail "the copy's bytes differ"
[ "$D/a.txt" -nt "$D/sub/a.txt" ] || [ "$D/a.txt" -ot "$D/sub/a.txt" ] &&
  fail "the copy's modification time was not kept"
expect_has "CopyFile never overwrites" "ERROR=" "$(call VeUtl_CopyFile 'SRC=T:\\a.txt DEST=T:\\sub')"
expect "NewFolder" "" "$(call VeUtl_NewFolder 'PATH=T:\\made')"
[ -d "$D/made" ] || fail "the new folder is missing"
expect "MoveFile" "" "$(call VeUtl_MoveFile 'SRC=T:\\made DEST=T:\\sub')"
[ -d "$D/sub/made" ] && [ ! -e "$D/made" ] || fail "the folder did not move"
expect "DeleteFile" "" "$(call VeUtl_DeleteFile 'PATH=T:\\sub\\a.txt')"
[ ! -e "$D/sub/a.txt" ] || fail "the file was not deleted"
expect_has "a missing file" "ERROR=-43" "$(call VeUtl_FileInfo 'PATH=T:\\none.txt')"
if [ "$ARCH" = win32 ]; then
  # The legacy call form must deliver its error even when the result handle cannot be sized.
  expect_has "the legacy form's error" "ERROR=-43" \
    "$(call --legacy VeUtl_DeleteFile 'PATH=T:\\none.txt')"
  expect_has "the legacy form's error with a failing result handle" "ERROR=-43" \
    "$(call --legacy --fail handle:2 VeUtl_DeleteFile 'PATH=T:\\none.txt')"
  # Every memory-failure point of the legacy form, one run each (handle:N, block:N,
  # text:N for N = 1 up to the first run in which fmhost reports that no failure was
  # made): a run answers as it does without the failure, or with an error envelope, or
  # (fmhost's own memory failing) delivers no line and says so with exit status 5.
  # Never an empty line, which would read as a success.
  legacy_fault_points() {  # NAME FUNCTION PARAMETER
    local right kind n out err status lines runs=0 errors=0 silent=0
    right=$(call --legacy "$2" "$3")
    [ -n "$right" ] || { fail "$1: the call needs an answer to tell from an empty line"; return; }
    for kind in handle block text; do
      for ((n = 1; n <= 200; n++)); do
        err="$WORK/fault.err"
        out=$(cd "$BIN" && "$WINE" fmhost.exe --legacy --fail "$kind:$n" "$2" "$3" 2>"$err")
        status=$?
        out=$(printf '%s' "$out" | tr -d '\r')
        grep -q "fmhost: 0 memory failures made" "$err" && break
        runs=$((runs + 1))
        lines=$(printf '%s' "$out" | grep -c '')
        if [ "$status" -eq 5 ] && [ "$lines" -eq 0 ]; then
          silent=$((silent + 1))
        elif [ "$status" -eq 0 ] && [ "$lines" -eq 1 ] && [ "$out" == "$right" ]; then
          :
        elif [ "$status" -eq 0 ] && [ "$lines" -eq 1 ] && [[ "$out" == ERROR=* ]]; then
          errors=$((errors + 1))
        else
          fail "$1, $kind:$n: status $status, [$out] (without the failure: [$right])"
          break
        fi
      done
      [ "$n" -le 200 ] || fail "$1: $kind failures never stopped"
    done
    [ "$runs" -gt 0 ] || fail "$1: no failure point at all"
    echo "ok   $1: $runs failure points, $errors error envelopes, $silent runs without a result"
  }
  legacy_fault_points "legacy DeleteFile of a missing file" VeUtl_DeleteFile 'PATH=T:\\none.txt'
  legacy_fault_points "legacy CalcRect" VeUtl_CalcRect 'RECT=0,0,100,100 OFFSET=10,10'
  legacy_fault_points "legacy FileInfo" VeUtl_FileInfo 'PATH=T:\\a.txt'
  legacy_fault_points "legacy CalcRect, two records" VeUtl_CalcRect \
    'RECT=0,0,3,3 WIDTH | RECT=0,0,5,5 WIDTH'
fi
volumes=$(call VeUtl_VolumeCount '')
[ "$volumes" -ge 2 ] 2>/dev/null || fail "VolumeCount answered [$volumes]"

echo "== pictures"
P="$D/pictures"
mkdir -p "$P"
/usr/bin/python3 tests/data/image/make_pictures.py "$P" >/dev/null
cp tests/data/exif/nikon-d2h-intel.jpg "$P/"
# The answers are those of the Linux build for the same files.
expect "ImageInfo of a JPEG" "WIDTH=640 HEIGHT=480 DEPTH=32 RESOLUTION=72" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\photo.jpg')"
expect "ImageInfo of a JPEG's densities" "WIDTH=40 HEIGHT=30 DEPTH=32 RESOLUTION=72,96" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\aspect.jpg')"
expect "ImageInfo of a grey PNG" "WIDTH=21 HEIGHT=12 DEPTH=8 RESOLUTION=72" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\grey.png')"
expect "ImageInfo of a 2-colour GIF: its table's depth" "WIDTH=9 HEIGHT=5 DEPTH=1 RESOLUTION=72" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\two.gif')"
expect "ImageInfo of an 8-colour GIF" "WIDTH=23 HEIGHT=11 DEPTH=4 RESOLUTION=72" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\colours.gif')"
expect "ImageInfo of a TIFF page" "WIDTH=12 HEIGHT=9 DEPTH=32 RESOLUTION=150 PAGECOUNT=2" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\pages.tif PAGE=2')"
expect_has "ExifInfo" "Make='NIKON CORPORATION,' Model='NIKON D2H,'" \
  "$(call VeImg_ExifInfo 'PATH=T:\\pictures\\nikon-d2h-intel.jpg')"
expect "SaveImage to PNG" "half.png" \
  "$(call VeImg_SaveImage 'SRC=T:\\pictures\\photo.jpg DEST=T:\\pictures\\half.png EXTENSION=png WIDTH=50% HEIGHT=50%')"
expect "the saved PNG read back" "WIDTH=320 HEIGHT=240 DEPTH=32 RESOLUTION=72" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\half.png')"
expect "SaveImage to JPEG" "small.jpg" \
  "$(call VeImg_SaveImage 'SRC=T:\\pictures\\photo.jpg DEST=T:\\pictures\\small.jpg EXTENSION=jpg WIDTH=100 HEIGHT=75 QUALITY=80')"
expect "the saved JPEG read back" "WIDTH=100 HEIGHT=75 DEPTH=32 RESOLUTION=72" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\small.jpg')"
expect "SaveImage to grey PNG" "thumb.png" \
  "$(call VeImg_SaveImage 'SRC=T:\\pictures\\photo.jpg WIDTH=200 HEIGHT=200 DISPLAYMODE=ScaleToFit DEPTH=40 DEST=T:\\pictures\\thumb.png EXTENSION=png')"
expect "the grey PNG read back" "WIDTH=200 HEIGHT=200 DEPTH=8 RESOLUTION=72" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\thumb.png')"
expect "SaveImage to GIF" "c2.gif" \
  "$(call VeImg_SaveImage 'SRC=T:\\pictures\\colours.gif DEST=T:\\pictures\\c2.gif EXTENSION=gif')"
expect "the GIF read back" "WIDTH=23 HEIGHT=11 DEPTH=8 RESOLUTION=72" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\c2.gif')"
# The files SaveImage writes by hand, read back; and the same kinds from other writers.
for ext in tga sgi psd qtif; do
  expect "SaveImage to $ext" "half.$ext" \
    "$(call VeImg_SaveImage "SRC=T:\\\\pictures\\\\photo.jpg DEST=T:\\\\pictures\\\\half.$ext EXTENSION=$ext WIDTH=50% HEIGHT=50%")"
  expect "the saved $ext read back" "WIDTH=320 HEIGHT=240 DEPTH=32 RESOLUTION=72" \
    "$(call VeImg_ImageInfo "PATH=T:\\\\pictures\\\\half.$ext")"
done
/usr/bin/python3 tests/data/image/make_rasters.py "$P" >/dev/null
expect "ImageInfo of a Photoshop file's resolution" "WIDTH=29 HEIGHT=15 DEPTH=32 RESOLUTION=150,300" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\psd_rgb_raw.psd')"
expect "ImageInfo of an image file holding JPEG" "WIDTH=48 HEIGHT=32 DEPTH=32 RESOLUTION=300" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\qtif_jpeg.qtif')"
expect "ImageInfo of a run-length grey Targa" "WIDTH=37 HEIGHT=23 DEPTH=8 RESOLUTION=72" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\tga_L_rle_bottom.tga')"
expect "a CMYK Photoshop file is refused" "ERROR=-8962" \
  "$(call VeImg_ImageInfo 'PATH=T:\\pictures\\psd_cmyk.psd' | cut -d' ' -f1)"
(cd "$BIN" && "$WINE" fmhost.exe --save-clipboard 'T:\thumb.png' VeImg_PreviewImage \
  'SRC=T:\\pictures\\photo.jpg WIDTH=200 HEIGHT=200' >/dev/null 2>&1)
head -c 8 "$D/thumb.png" 2>/dev/null | grep -q PNG || fail "PreviewImage saved no PNG"
(cd "$BIN" && "$WINE" fmhost.exe --window-size 64x48 --save-window 'T:\window.png' VeImg_DrawImage \
  'PATH=T:\\pictures\\photo.jpg RECT=0,0,64,48 DISPLAYMODE=ScaleToFit' >/dev/null 2>&1)
head -c 8 "$D/window.png" 2>/dev/null | grep -q PNG || fail "DrawImage's window saved no PNG"
# Drawn in part, a picture is copied out of the decoder only where it shows: the window
# holds the picture's pixels at the scrolled place, also of a picture too large to decode
# whole.  Drawn small, a band of rows at a time into block averages: the halves keep
# their colours.
/usr/bin/python3 - "$P" <<'PY'
import sys
from PIL import Image
im = Image.new("RGB", (2000, 1500))
im.putdata([((x * 37 + y * 11) & 255, (x >> 3) & 255, (y * 7) & 255) for y in range(1500) for x in range(2000)])
im.save(sys.argv[1] + "/busy.png")
halves = Image.new("RGB", (1600, 900), (255, 0, 0))
halves.paste((0, 0, 255), (800, 0, 1600, 900))
halves.save(sys.argv[1] + "/halves.png")
# 40000 x 10000 black, more pixels than a whole decode may have: its rows are zeros.
import struct, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
n, block = 10000 * (1 + 3 * 40000), 1 << 24
c = zlib.compressobj(9, zlib.DEFLATED, -15)
body = c.compress(bytes(block)) + c.flush(zlib.Z_FULL_FLUSH)
last = zlib.compressobj(9, zlib.DEFLATED, -15)
data = b"\x78\xda" + body * (n // block) + last.compress(bytes(n % block)) + last.flush()
data += struct.pack(">I", ((n % 65521) << 16) | 1)
open(sys.argv[1] + "/wide.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 40000, 10000, 8, 2, 0, 0, 0)) + chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
(cd "$BIN" && "$WINE" fmhost.exe --window-size 64x48 --save-window 'T:\part.png' VeImg_DrawImage \
  'PATH=T:\\pictures\\busy.png RECT=0,0,64,48 ANCHOR=TOPLEFT SCROLL=1700,1200' \
  VeImg_DrawImage 'PATH=T:\\pictures\\halves.png RECT=0,40,64,48 DISPLAYMODE=ScaleToFit ERASE=TRUE' \
  >/dev/null 2>&1)
wide_answer=$(cd "$BIN" && "$WINE" fmhost.exe --window-size 64x48 --save-window 'T:\wide.png' \
  VeImg_DrawImage 'PATH=T:\\pictures\\wide.png RECT=0,0,64,48' 2>/dev/null | tr -d '\r')
# A 32-bit process has no room for the gigabyte Wine's PNG decoder takes for the whole
# frame before it hands over any rows: there the over-large picture must be refused
# cleanly, and the window checked without it.
WIDE_REFUSED=no
if [ "$ARCH" = win32 ] && [[ "$wide_answer" == "ERROR=-108 "* ]]; then WIDE_REFUSED=yes; fi
expect "DrawImage of parts (one of a picture too large to decode whole) and of a reduced picture" "same" "$(/usr/bin/python3 - "$D" "$WIDE_REFUSED" <<'PY'
import sys
from PIL import Image
window = Image.open(sys.argv[1] + "/part.png").convert("RGB")
busy = Image.open(sys.argv[1] + "/pictures/busy.png").convert("RGB")
same = all(window.getpixel((x, y)) == busy.getpixel((1700 + x, 1200 + y)) for y in range(40) for x in range(64))
# 1600 x 900 fitted into 64 x 8: 14 x 8 pixels in the middle, red then blue.
row = [window.getpixel((x, 44)) for x in range(64)]
painted = [p for p in row if p != (255, 255, 255)]
halves = len(painted) >= 12 and painted[0] == (255, 0, 0) and painted[-1] == (0, 0, 255)
if sys.argv[2] == "yes":
    black = True  # refused with -108, as a 32-bit process must
else:
    wide = Image.open(sys.argv[1] + "/wide.png").convert("RGB")
    black = all(wide.getpixel((x, y)) == (0, 0, 0) for y in range(48) for x in range(64))
print("same" if same and halves and black else "differs: %s %s %s" % (same, painted, black))
PY
)"

echo "== dialogs under Xvfb"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  DISPLAY_NUMBER=$((200 + $$ % 300))
  Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$DISPLAY_NUMBER"
  for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  # A Wine session keeps the display it started with: start one on this display.
  wineserver -k
  wineserver -w
  # dialog TITLE KEYS... -- fmhost arguments: starts fmhost.exe, waits (up to a minute)
  # for the dialog's window, types the keys into it and answers fmhost's line.  The keys
  # must be safe to repeat: they are sent again until fmhost has ended, so that keys
  # arriving before the dialog took them are not the end of the check.
  dialog() {
    local title=$1 keys=() window=""
    shift
    while [ "$1" != "--" ]; do keys+=("$1"); shift; done
    shift
    (cd "$BIN" && timeout 120 "$WINE" fmhost.exe "$@" > "$WORK/dialog.out" 2>/dev/null) &
    local run=$!
    for _ in $(seq 600); do
      window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)
      [ -n "$window" ] && break
      sleep 0.1
    done
    for _ in $(seq 30); do
      [ -n "$window" ] || break
      kill -0 "$run" 2>/dev/null || break
      for k in "${keys[@]}"; do
        case "$k" in
          type:*) xdotool type --window "$window" "${k#type:}" 2>/dev/null ;;
          *) xdotool key --window "$window" "$k" 2>/dev/null ;;
        esac
      done
      for _ in $(seq 20); do kill -0 "$run" 2>/dev/null || break; sleep 0.1; done
    done
    wait "$run"
    tr -d '\r' < "$WORK/dialog.out"
  }
  # The module's own dialogs seen from inside: focus, default button, texts that fit.
  (cd "$BIN" && "$WINE" unit_tests.exe --gtest_brief=1 --gtest_filter='WinDialogs.*' 2>&1) |
    tr -d '\r' | tail -n 30
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "the dialogs' focus and layout"
  save="MESSAGE='Save changes?' CANCEL OTHER=Discard"
  expect "button box: Return is its default button" "OK" \
    "$(dialog Message Return -- VeUtl_Ask "MESSAGE='Delete the old records?' ICON=caution CANCEL")"
  expect "button box: Return is OK beside Cancel and Other" "OK" \
    "$(dialog Message Return -- VeUtl_Ask "$save")"
  # Tab walks OK, Cancel, Other; each round of keys starts again from OK, since a round
  # that arrives before the dialog took it is sent again.
  expect "button box: Tab reaches Cancel" "CANCEL" \
    "$(dialog Message Tab Return -- VeUtl_Ask "$save")"
  expect "button box: Tab Tab reaches Other" "OTHER" \
    "$(dialog Message Tab Tab Return -- VeUtl_Ask "$save")"
  expect "button box: Escape cancels" "CANCEL" \
    "$(dialog Message Escape -- VeUtl_Ask "MESSAGE='Saved.'")"
  expect "button box in Japanese: Return is OK" "OK" \
    "$(dialog メッセージ Return -- --lang ja VeUtl_Answer "MESSAGE=保存しますか CANCEL OTHER")"
  # Every system dialog has its title without MESSAGE, in either language.
  for chooser in "Open:VeUtl_OpenFileDialog" "Save As:VeUtl_SaveFileDialog" \
    "Browse For Folder:VeUtl_OpenFolderDialog" "Color:VeUtl_PickColor"; do
    expect_has "the ${chooser%%:*} dialog's title" "ERROR=-128" \
      "$(dialog "${chooser%%:*}" Escape -- "${chooser#*:}" '')"
  done
  for chooser in "開く:VeUtl_OpenFileDialog" "名前を付けて保存:VeUtl_SaveFileDialog" \
    "フォルダーの参照:VeUtl_OpenFolderDialog" "色の設定:VeUtl_PickColor"; do
    expect_has "the ${chooser#*:} dialog's Japanese title" "ERROR=-128" \
      "$(dialog "${chooser%%:*}" Escape -- --lang ja "${chooser#*:}" '')"
  done
  expect "input box: the typed text" "xy" \
    "$(dialog 'Input Message' End shift+Home type:xy Return -- VeUtl_Answer "MESSAGE='Your name' DEFAULT=abc")"
  expect "compression settings as they were offered" "CODEC=jpeg QUALITY=512 DEPTH=24" \
    "$(dialog 'Compression Settings' Return -- VeImg_CompressImageDialog 'SRC=T:\\pictures\\photo.jpg')"
  expect "colour dialog: OK keeps the colour offered" "10,20,30" \
    "$(dialog 'Label colour' Return -- VeUtl_PickColor "COLOR=10,20,30 MESSAGE='Label colour'")"
  # The progress dialog is modeless: the calls go on while it shows, and none fails.
  expect "progress dialog opened, updated and closed" "" \
    "$(call VeUtl_OpenProgress "DIALOG TITLE=Importing MESSAGE='Reading...' MAX=200" \
      VeUtl_UpdateProgress VALUE=100 VeUtl_UpdateProgress BARBER VeUtl_CloseProgress '' |
      tr -d '\n')"
  wineserver -k
  wineserver -w
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  unset DISPLAY
else
  echo "skipped: no Xvfb or xdotool"
fi

echo "== FTP"
mkdir -p "$WORK/ftp/pub"
printf 'quarterly\n' > "$WORK/ftp/pub/q3.txt"
/usr/bin/python3 -u tests/ftp/server.py --root "$WORK/ftp" --user alice:secret > "$WORK/ftp.out" 2>/dev/null &
FTP_PID=$!
for _ in $(seq 100); do grep -q '^PORT' "$WORK/ftp.out" 2>/dev/null && break; sleep 0.1; done
PORT=$(sed -n 's/^PORT //p' "$WORK/ftp.out")
if [ -z "$PORT" ]; then
  fail "the FTP server did not start"
else
  printf 'notes\n' > "$D/notes.txt"
  expect "UploadFile" "" \
    "$(call VeUtl_UploadFile "URL=ftp://alice:secret@127.0.0.1:$PORT/pub/ SRC=T:\\\\notes.txt TIMEOUT=20")"
  cmp -s "$D/notes.txt" "$WORK/ftp/pub/notes.txt" || fail "the uploaded bytes differ"
  expect "DownloadFile" "" \
    "$(call VeUtl_DownloadFile "URL=ftp://alice:secret@127.0.0.1:$PORT/pub/q3.txt DEST=T:\\\\ TIMEOUT=20")"
  cmp -s "$WORK/ftp/pub/q3.txt" "$D/q3.txt" || fail "the downloaded bytes differ"
  expect_has "DownloadFile never overwrites" "ERROR=-80" \
    "$(call VeUtl_DownloadFile "URL=ftp://alice:secret@127.0.0.1:$PORT/pub/q3.txt DEST=T:\\\\ TIMEOUT=20")"
  expect_has "a wrong password" "ERROR=-12014" \
    "$(call VeUtl_UploadFile "URL=ftp://alice:wrong@127.0.0.1:$PORT/pub/ SRC=T:\\\\notes.txt TIMEOUT=20")"
  # The server sends half of the file, then closes the data connection and answers 426.
  head -c 2000000 /dev/urandom > "$WORK/ftp/pub/drop-video.bin"
  expect_has "a download the server cuts off" "ERROR=-12030" \
    "$(call_within 60 VeUtl_DownloadFile "URL=ftp://alice:secret@127.0.0.1:$PORT/pub/drop-video.bin DEST=T:\\\\ TIMEOUT=20")"
  [ -e "$D/drop-video.bin" ] && fail "a download the server cut off left a file"
fi

# One byte every 0.7 s on the data connection: only a time-out that bounds every stall
# ends the download, with the time-out code and no file.
/usr/bin/python3 -u tests/ftp/trickle_server.py --trickle data > "$WORK/trickle.out" 2>/dev/null &
TRICKLE_PID=$!
for _ in $(seq 100); do grep -q '^PORT' "$WORK/trickle.out" 2>/dev/null && break; sleep 0.1; done
TRICKLE_PORT=$(sed -n 's/^PORT //p' "$WORK/trickle.out")
if [ -z "$TRICKLE_PORT" ]; then
  fail "the trickling FTP server did not start"
else
  for mode in PASSIVE ACTIVE; do
    expect_has "a server dripping bytes times out ($mode)" "ERROR=-12002" \
      "$(call_within 60 VeUtl_DownloadFile "URL=ftp://u:p@127.0.0.1:$TRICKLE_PORT/a.bin DEST=T:\\\\drip.bin TIMEOUT=2 MODE=$mode")"
    [ -e "$D/drip.bin" ] && fail "a dripping download left a file ($mode)"
  done
fi

echo
if [ "$failures" -ne 0 ]; then
  echo "$failures Windows check(s) failed"
  exit 1
fi
echo "All Windows checks passed"
