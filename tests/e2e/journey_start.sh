# The program starts on a real X server, shows its window at 50,50 with its title, and ends
# with exit code 0 when the window is closed.
source "$(dirname "$0")/lib.sh"
start_x
start_app
geometry=$(xdotool getwindowgeometry "$WID")
echo "$geometry"
echo "$geometry" | grep -q 'Position: 50,50' || fail "window not at 50,50"
echo "$geometry" | grep -q 'Geometry: 835x593' || fail "window not 835x593"
[ "$(xdotool getwindowname "$WID")" = "通用Sorvane系统 Keldrin系列软件 Ver:1.0" ] || fail "wrong title"
sleep 1.2
screenshot start

# Made as large as a 1366 × 768 screen allows, the window's lists take the room: the room list's
# right edge is now far to the right, where the window ended before.
xdotool windowsize "$WID" 1366 705
for _ in $(seq 50); do
    xdotool getwindowgeometry "$WID" | grep -q 'Geometry: 1366x705' && break
    sleep 0.1
done
xdotool getwindowgeometry "$WID" | grep -q 'Geometry: 1366x705' || fail "the window did not take the size 1366x705"
sleep 0.5
screenshot start_larger
region_drawn 1110 200 30 60 || fail "the room list did not grow with the window"
close_app
echo "journey_start passed"
