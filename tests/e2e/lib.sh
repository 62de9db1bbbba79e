# Shared steps of the end-to-end journeys. A journey sources this file, then calls start_x,
# start_app, and drives the window with click_at / type_text / key, positions given in pixels
# inside the main window (the window has no frame: the X server runs no window manager).
set -euo pipefail

: "${SORVANE_BIN:?}" "${SORVANE_EMPTY_DB:?}" "${XCLOSE:?}" "${E2E_OUT:?}"
mkdir -p "$E2E_OUT"
WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

start_x() {
    start_xvfb "$WORK/xvfb.log" || fail "no X server could be started"
    for _ in $(seq 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the X server on $DISPLAY does not answer"
}

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/place.sh"

# Lays out a program folder as `bash scripts/run` does (program, printing module, database) and
# starts the program from it.
start_app() {
    place_program "$(dirname "$SORVANE_BIN")" "$WORK/app"
    [ -f "$WORK/app/Sorvane.mdb" ] || cp "$SORVANE_EMPTY_DB" "$WORK/app/Sorvane.mdb"
    DB="$WORK/app/Sorvane.mdb"
    "$WORK/app/sorvane" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    WID=$(timeout 20 xdotool search --sync --onlyvisible --name '通用Sorvane系统' | head -n1) || fail "the main window did not appear"
    sleep 0.5
}

# Clicks at x,y inside the main window.
click_at() { xdotool mousemove --window "$WID" "$1" "$2" click 1; sleep 0.3; }
key() { xdotool key "$@"; sleep 0.2; }

# What the focused edit box holds, read through the clipboard (select all, copy). The clipboard
# is set to a mark first, so that a copy that did not happen never passes for one that did.
box_text() {
    printf '<nothing copied>' | xclip -selection clipboard >/dev/null 2>&1 || true
    key ctrl+a
    key ctrl+c
    timeout 5 xclip -o -selection clipboard 2>/dev/null || true
}

# Makes the focused edit box hold exactly $1 (a newline is typed as Return), and goes on only
# once the box shows it. xdotool types a character that has no key by mapping one on the fly;
# a busy program can read a key after its mapping has changed and lose or alter the character.
# The box is then read back and, when it shows something else, typed again, more slowly.
type_text() {
    local delay=30 attempt shown _
    for attempt in 1 2 3 4 5; do
        key ctrl+a
        local line first=yes
        while IFS= read -r line; do
            [ -n "$first" ] || xdotool key Return
            first=""
            xdotool type --delay "$delay" "$line"
        done <<<"$1"
        for _ in 1 2 3; do
            shown=$(box_text)
            if [ "$shown" = "$1" ]; then
                key End
                return 0
            fi
            sleep 0.3
        done
        echo "typed $(printf %q "$1"), the box shows $(printf %q "$shown") (attempt $attempt); typing it again" >&2
        delay=$((delay * 2))
    done
    fail "the box does not show \"$1\" after typing it 5 times"
}

sql() { sqlite3 "$DB" "$1"; }

# Whether a region of the main window (x y width height) shows anything: it is not one plain colour.
region_drawn() {
    import -window "$WID" -crop "${3}x${4}+${1}+${2}" +repage "$WORK/region.png"
    [ "$(convert "$WORK/region.png" -format '%[fx:standard_deviation>0.01]' info:)" = 1 ]
}

# The number of visible windows of the program (the main window, menus, dialogs, boxes).
visible_windows() { xdotool search --onlyvisible --classname sorvane 2>/dev/null | wc -l; }

screenshot() { import -window root "$E2E_OUT/$1.png"; }

# Waits until a file exists (the program writes files aside and renames them into place).
wait_for_file() {
    for _ in $(seq 100); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# Waits for a visible window whose title matches.
wait_for_window() {
    timeout 10 xdotool search --sync --onlyvisible --name "$1" >/dev/null 2>&1
}

# Closes the main window as a window manager would and checks the process ends with 0.
close_app() {
    "$XCLOSE" "$WID"
    local rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=""
    [ "$rc" -eq 0 ] || fail "the program ended with exit code $rc"
}
