# The tray icon on a real notification area (trayer, a tray host from Debian, on the journey's
# own X server): a left click on the icon hides the window and a second one shows it again; a
# right click pops up the menu "托盘菜单"; "关于我们" brings a hidden window back on the about
# page; "退出" ends the program with exit code 0 while the window is hidden. Then the program is
# started before the tray (as in a log-in race): its icon appears once the tray does.
source "$(dirname "$0")/lib.sh"

TRAYER_PID=""
trap '[ -n "$TRAYER_PID" ] && kill "$TRAYER_PID" 2>/dev/null; cleanup' EXIT

# trayer's panel: its window of class trayer named "panel".
trayer_panel() {
    local id
    for id in $(xdotool search --class '^trayer$' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id")" = panel ] && { echo "$id"; return 0; }
    done
    return 1
}

window_shown() { xdotool search --onlyvisible --name '^通用Sorvane系统' >/dev/null 2>&1; }

# Waits until the main window is shown (yes) or hidden (no).
expect_window() {
    local want=$1 _
    for _ in $(seq 30); do
        if window_shown; then [ "$want" = yes ] && return 0; else [ "$want" = no ] && return 0; fi
        sleep 0.1
    done
    fail "the window should be $( [ "$want" = yes ] && echo shown || echo hidden )"
}

# The program's icon: the window of the program that trayer has taken into its panel.
find_tray_icon() {
    local panel id _
    panel=$(trayer_panel) || fail "trayer shows no panel"
    for _ in $(seq 50); do
        id=$(xwininfo -id "$panel" -tree | awk '/"Sorvane": \("sorvane"/ { print $1; exit }')
        [ -n "$id" ] && { ICON=$((id)); return 0; }
        sleep 0.1
    done
    fail "the program's icon did not appear in the notification area"
}

click_icon() {
    eval "$(xdotool getwindowgeometry --shell "$ICON")"
    xdotool mousemove --window "$ICON" $((WIDTH / 2)) $((HEIGHT / 2)) click "$1"
    sleep 0.5
}

# Pops the tray menu up with a right click on the icon; sets MENU and its geometry.
open_menu() {
    click_icon 3
    MENU=$(timeout 5 xdotool search --sync --onlyvisible --name '^托盘菜单$' | head -n1) || fail "the tray menu did not pop up"
    eval "$(xdotool getwindowgeometry --shell "$MENU")"
    MENU_W=$WIDTH MENU_H=$HEIGHT
}

# The first item ("关于我们") sits at the top of the menu, the last ("退出") at its bottom.
click_first_item() { xdotool mousemove --window "$MENU" $((MENU_W / 2)) 12 click 1; sleep 0.5; }
click_last_item() { xdotool mousemove --window "$MENU" $((MENU_W / 2)) $((MENU_H - 12)) click 1; sleep 0.5; }

menu_closed() { ! xdotool search --onlyvisible --name '^托盘菜单$' >/dev/null 2>&1; }

# Colour of one pixel of a screenshot, at x,y inside the main window (at 50,50 on the screen).
pixel() { convert "$E2E_OUT/$1.png" -format "%[pixel:p{$(($2 + 50)),$(($3 + 50))}]" info:; }

# trayer itself now and then never maps its panel on a new X server (about one start in ten under
# ctest; it then waits forever): a start that shows no panel within 10 s is stopped and tried
# again, three times at most. It can take several seconds when the machine is busy.
start_tray() {
    local attempt _
    for attempt in 1 2 3; do
        trayer --edge bottom --align right --widthtype request --height 32 \
            --SetDockType false --SetPartialStrut false >>"$WORK/trayer.log" 2>&1 &
        TRAYER_PID=$!
        for _ in $(seq 100); do
            trayer_panel >/dev/null && return 0
            kill -0 "$TRAYER_PID" 2>/dev/null || break
            sleep 0.1
        done
        echo "trayer start $attempt showed no panel" >>"$WORK/trayer.log"
        kill "$TRAYER_PID" 2>/dev/null || true
        wait "$TRAYER_PID" 2>/dev/null || true
        TRAYER_PID=""
    done
    fail "trayer shows no panel: $(tail -n 5 "$WORK/trayer.log")"
}

# Waits for the program to end by itself and checks its exit code is 0.
expect_exit_0() {
    for _ in $(seq 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$APP_PID" 2>/dev/null && fail "$1 did not end the program"
    local rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=""
    [ "$rc" -eq 0 ] || fail "$1: the program ended with exit code $rc"
}

start_x
start_tray
start_app
find_tray_icon

# The about page, reached by its tab: the maker's picture (its dark banner at the bottom) and texts.
click_at 410 12
sleep 0.5
screenshot about
[ "$(pixel about 132 296)" = "srgb(31,78,110)" ] || fail "the about page does not show the maker's picture"
click_at 60 12

# The tip shows when the pointer rests on the icon.
xdotool mousemove --window "$ICON" 5 5; sleep 0.2
xdotool mousemove --window "$ICON" 8 8; sleep 1.5
screenshot tray_tip

# Left click: hide, and show again.
click_icon 1
expect_window no
kill -0 "$APP_PID" || fail "hiding the window ended the program"
click_icon 1
expect_window yes

# Right click: the menu; Escape closes it and changes nothing.
open_menu
screenshot tray_menu
xdotool key Escape; sleep 0.3
menu_closed || fail "the tray menu did not close"
window_shown || fail "the menu changed the window"

# "关于我们" brings the hidden window back, on the about page.
click_icon 1
expect_window no
open_menu
click_first_item
expect_window yes
menu_closed || fail "the menu stayed open"
screenshot about_from_menu
[ "$(pixel about_from_menu 132 296)" = "srgb(31,78,110)" ] || fail "关于我们 did not show the about page"

# "退出" while the window is hidden ends the program with exit code 0.
click_icon 1
expect_window no
open_menu
click_last_item
expect_exit_0 "退出"

# The tray starts after the program.
kill "$TRAYER_PID"; wait "$TRAYER_PID" 2>/dev/null || true; TRAYER_PID=""
for _ in $(seq 50); do trayer_panel >/dev/null || break; sleep 0.1; done
trayer_panel >/dev/null && fail "trayer did not stop"
start_app
sleep 2
start_tray
find_tray_icon
screenshot tray_late
click_icon 1
expect_window no
click_icon 1
expect_window yes

# (While a message box of the window waits for its answer, this kind of tray hands the program's
# icon no clicks at all; "退出" chosen with a real box open is tested in test_tray.)
open_menu
click_last_item
expect_exit_0 "退出 after a late tray"

echo "journey_tray passed"
