#!/bin/sh
# The path viewer as a user meets it, on a virtual X display: started with a
# quoted file name, Edit > Copy chosen with the mouse, the clipboard read by
# xclip. The copied picture matches the window's picture pixel for pixel
# where no label lies over it, and stays whole (400 x 200) when the window is
# too small and the picture scrolled.
#   viewer_under_xvfb.sh <vlpatheng> <png-folder or "">
set -eu
VIEWER=$1
KEEP=${2:-}
for tool in xvfb-run xdotool xclip import compare python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

python3 - "$WORK/hilly path.txt" <<'PY'
import math, sys
lines = ["Velatra for Linux", "Version 1.0", "Start", "Hill", "10.000", "Valley", "20.000",
         "0.150000", "1.333316759"]
for i in range(201):
    e = 100 + 120 * math.sin(i / 23) + 60 * math.sin(i / 7) + 2 * i
    c = i // 20 % 14
    lines.append("%08.3f\t%06.1f\t %d \t %d \t080.0" % (i * 0.1, e, c, 10 if c else 0))
open(sys.argv[1], "w", newline="").write("\r\n".join(lines) + "\r\n")
PY

cat > "$WORK/session.sh" <<'SH'
#!/bin/sh
set -u
VIEWER=$1; WORK=$2
"$VIEWER" "\"$WORK/hilly path.txt\"" 2>"$WORK/viewer.err" &
PID=$!
WID=""
# Until the window shows, or the viewer ends without one; a deadline only a
# fault reaches.
for i in $(seq 1 240); do
  WID=$(xdotool search --onlyvisible --name '^VLpath$' 2>/dev/null | head -1)
  [ -n "$WID" ] && break
  if ! kill -0 $PID 2>/dev/null; then
    wait $PID; echo "the viewer ended (status $?) before its window showed"; exit 1
  fi
  sleep 0.5
done
[ -n "$WID" ] || { echo "no viewer window after 120 s"; kill $PID; exit 1; }
# Under load the menu may open late: each try closes what is open, picks
# Edit > Copy again and waits for the picture on the clipboard, which is
# emptied first so an earlier copy is never taken for this one.
copy() {
  printf '' | xclip -selection clipboard -i
  for try in 1 2 3 4 5; do
    eval $(xdotool getwindowgeometry --shell $WID)
    xdotool key Escape; sleep 0.3
    xdotool mousemove $((X + 55)) $((Y + 8)) click 1; sleep $try
    xdotool mousemove $((X + 70)) $((Y + 32)) click 1
    for wait in $(seq 1 20); do
      if xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q 'image/png'; then
        xclip -selection clipboard -t image/png -o > "$1"
        return 0
      fi
      sleep 0.5
    done
  done
  return 1
}
sleep 1
# The copy first: once it is on the clipboard the window has been drawn, and
# the screenshot taken a moment later shows it with the menu closed.
copy "$WORK/clip.png"
sleep 1
eval $(xdotool getwindowgeometry --shell $WID)
import -window root "$WORK/screen.png"
echo "$X $Y $WIDTH $HEIGHT" > "$WORK/geometry.txt"
xdotool windowsize --sync $WID 300 200; sleep 1
copy "$WORK/clip-small.png"
sleep 1
import -window root "$WORK/screen-small.png"
kill $PID
SH
chmod +x "$WORK/session.sh"
# The viewer must show on the virtual screen, whatever platform the caller chose.
# What the viewer, the X server and xvfb-run said is shown when the session fails.
said() {
  for f in session.out viewer.err xvfb.err; do
    [ -s "$WORK/$f" ] && { echo "--- $f:"; tail -n 30 "$WORK/$f"; }
  done
  return 0
}
QT_QPA_PLATFORM=xcb xvfb-run -a -e "$WORK/xvfb.err" -s "-screen 0 800x600x24" "$WORK/session.sh" "$VIEWER" "$WORK" \
  >"$WORK/session.out" 2>&1 || { echo "the X session failed:"; said; exit 1; }

[ -s "$WORK/clip.png" ] || { echo "nothing on the clipboard after Edit > Copy"; said; exit 1; }
read X Y W H < "$WORK/geometry.txt"
size=$(identify -format '%w %h' "$WORK/clip.png")
set -- $size
PW=$1; PH=$2
[ "$PW" -eq "$W" ] || { echo "copied width $PW, window $W"; exit 1; }
# The picture fills the client area under the menu bar.
MENU=$((H - PH))
# A band below the labels and right of the cursor (on the worst point, near
# the left end): nothing lies over it.
convert "$WORK/screen.png" -crop 200x200+$((X + 300))+$((Y + MENU + 90)) +repage "$WORK/a.png"
convert "$WORK/clip.png" -crop 200x200+300+90 +repage "$WORK/b.png"
diff=$(compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1 || true)
[ "$diff" = "0" ] || { echo "the copied picture differs from the window in $diff pixels"; exit 1; }
small=$(identify -format '%wx%h' "$WORK/clip-small.png")
[ "$small" = "400x200" ] || { echo "the scrolled copy is $small, not the whole 400x200 picture"; exit 1; }
if [ -n "$KEEP" ]; then cp "$WORK/screen.png" "$KEEP/vlpatheng.png"; cp "$WORK/screen-small.png" "$KEEP/vlpatheng-small.png"; fi
echo "the copy matches the window; the scrolled copy is whole"
