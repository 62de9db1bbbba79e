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
close_app
echo "journey_start passed"
