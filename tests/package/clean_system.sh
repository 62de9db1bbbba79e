# The Debian package on a clean system: makes a fresh Debian 12 root with debootstrap (minbase,
# from the package registry), installs the package into it with apt-get so that every dependency
# comes from the registry, and, as an ordinary user of that system:
#   - starts the program (its X server, Xvfb, runs outside the root and shares only its socket,
#     so nothing of the test's own tools is installed inside) and checks the first window on a
#     screenshot: drawn, with its captions;
#   - checks that the first start made ~/.local/share/Sorvane/Sorvane.mdb;
#   - checks a student in through the window and finds the row in that file;
#   - prints the room list to a PDF file through the print dialog and reads the PDF back;
# then purges the package and checks that the user's database and backups are still there.
# Run as root; takes some minutes (debootstrap and the dependencies' download). Not part of the
# test command.
#   bash tests/package/clean_system.sh [sorvane_<version>_amd64.deb]   (default: bash scripts/package)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
mirror=${SORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
out=${SORVANE_CLEAN_OUT:-$repo/build-package/clean-system}
start=$SECONDS
step() { printf '[clean system %3d s] %s\n' $((SECONDS - start)) "$*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "run as root: debootstrap and chroot need it"
# debootstrap is needed here only, not by the test command: installed from Debian when missing.
command -v debootstrap >/dev/null || apt-get install -y debootstrap >/dev/null || fail "debootstrap cannot be installed"
for tool in debootstrap Xvfb xdotool import sqlite3 pdftotext; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh and apt-get install debootstrap)"
done
if [ $# -ge 1 ]; then
  deb=$(readlink -f "$1")
else
  bash "$repo/scripts/package" --no-check
  deb=$(ls "$repo"/build-package/sorvane_*_amd64.deb)
fi
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.pdf

target=$(mktemp -d /var/tmp/sorvane-clean.XXXXXX)
chmod 755 "$target" # the root of the new system
XVFB_PID=""
app=""
mounted=()
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  local m
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  rm -rf "$target"
}
trap cleanup EXIT
bind() { mkdir -p "$target$2"; mount "${@:3}" "$1" "$target$2"; mounted+=("$target$2"); }
inside() { chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
as_office() { inside runuser -u office -- env HOME=/home/office LANG=C.UTF-8 DISPLAY="$DISPLAY" "$@"; }

step "debootstrap bookworm (minbase) from $mirror"
debootstrap --variant=minbase bookworm "$target" "$mirror" >"$out/debootstrap.log" 2>&1 ||
  { tail -20 "$out/debootstrap.log" >&2; fail "debootstrap failed"; }
bind proc /proc -t proc
bind sysfs /sys -t sysfs
bind /dev /dev --bind
bind /dev/pts /dev/pts --bind
cp /etc/resolv.conf "$target/etc/resolv.conf" 2>/dev/null || true
inside useradd --create-home --shell /bin/bash office
inside runuser -u office -- mkdir -p /home/office/Documents

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$target/tmp/"
inside apt-get update -q >"$out/apt.log" 2>&1
inside apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >>"$out/apt.log" 2>&1 ||
  { tail -30 "$out/apt.log" >&2; fail "the package did not install"; }
grep -E '^(The following NEW packages|  )' "$out/apt.log" | sed -n '/NEW packages/,/^[^ ]/p' | head -40 >"$out/new-packages.txt" || true
step "installed: $(inside dpkg-query -W -f='${Version}' sorvane), with $(inside dpkg-query -W -f='${binary:Package}\n' | wc -l) packages in the root"
[ -x "$target/usr/bin/sorvane" ] || fail "no /usr/bin/sorvane"
[ -f "$target/usr/lib/sorvane/libsorvane_print.so" ] || fail "no printing module in /usr/lib/sorvane"

# The X server outside, its socket shared.
source "$here/../support/xvfb.sh"
start_xvfb "$out/xvfb.log" || fail "no X server could be started"
bind /tmp/.X11-unix /tmp/.X11-unix --bind

step "the same program on the build machine, for the reference of its captions"
reference=$(mktemp -d)
dpkg-deb -x "$deb" "$reference/tree"
"$reference/tree/usr/bin/sorvane-makedb" "$reference/Sorvane.mdb" "$reference/tree/usr/share/sorvane/schema.sql" >/dev/null
HOME="$reference/home" "$reference/tree/usr/bin/sorvane" --database "$reference/Sorvane.mdb" >"$out/reference.log" 2>&1 &
app=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '通用Sorvane系统' | head -n1) || fail "the build machine's window did not appear"
sleep 1
import -window "$wid" -crop 400x22+8+0 +repage "$out/reference-tabs.png"
kill "$app"; wait "$app" 2>/dev/null || true
app=""
rm -rf "$reference"

step "first start as the user office"
as_office sorvane >"$out/sorvane.log" 2>&1 &
app=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '通用Sorvane系统' | head -n1) || { cat "$out/sorvane.log" >&2; fail "the main window did not appear"; }
sleep 1
db="$target/home/office/.local/share/Sorvane/Sorvane.mdb"
[ -f "$db" ] || fail "the first start made no $db"
[ "$(stat -c %u "$db")" = "$(inside id -u office)" ] || fail "the database does not belong to the user"
import -window "$wid" "$out/first-window.png"
drawn() { # x y w h: the region is not one plain colour
  import -window "$wid" -crop "${3}x${4}+${1}+${2}" +repage "$out/region.png"
  [ "$(convert "$out/region.png" -format '%[fx:standard_deviation>0.01]' info:)" = 1 ]
}
drawn 8 0 400 22 || fail "the tab captions are not drawn"
drawn 620 40 180 300 || fail "the check-in form is not drawn"
# The captions are drawn with the Chinese font: the tab bar is, pixel for pixel, the one the same
# program draws on the build machine (taken before, below).
import -window "$wid" -crop 400x22+8+0 +repage "$out/tabs.png"
differing=$(compare -metric AE "$out/reference-tabs.png" "$out/tabs.png" null: 2>&1 || true)
step "first window shown; its tab bar differs from the build machine's in $differing pixels"
[ "$differing" = 0 ] || fail "the captions are drawn otherwise than on the build machine (see $out/first-window.png)"

click_at() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 0.4; }
key() { xdotool key "$@"; sleep 0.25; }
type_slowly() { key ctrl+a; xdotool type --delay 60 "$1"; sleep 0.3; }
sql() { sqlite3 "$db" "$1"; }

step "a check-in through the window"
sql "insert into 宿舍信息 values ('1203',4,2,'热水器1台','8675889','1-22','男');
     insert into 院系专业 values ('经济技术分院','计算机技术应用|电子商务|');"
FORM_X=$((8 + 605)); FORM_Y=32; LIST_X=$((8 + 12)); LIST_Y=32
click_control() { click_at $(($1 + $3 + $5 / 2)) $(($2 + $4 + $6 / 2)); }
pick_first() { click_control "$@"; key Return; }
click_control $LIST_X $LIST_Y 311 356 64 24                       # 按钮_查询空房
sleep 0.5
click_at $((LIST_X + 12 + 40)) $((LIST_Y + 20 + 30))              # the free room 1203
click_control $FORM_X $FORM_Y 47 32 128 20; type_slowly "Wang Wei"
pick_first $FORM_X $FORM_Y 47 70 128 20                            # 组合框_入住性别: 男
pick_first $FORM_X $FORM_Y 48 107 128 20                           # 组合框_入住院系
pick_first $FORM_X $FORM_Y 47 146 128 20                           # 组合框_入住专业
click_control $FORM_X $FORM_Y 47 185 128 20; type_slowly "2024010001"
click_control $FORM_X $FORM_Y 58 336 75 40                         # 按钮_登记入住
cwid=$(timeout 10 xdotool search --sync --onlyvisible --name '确认窗口' | head -n1) || { import -window root "$out/no-confirm.png"; fail "the confirmation window did not appear"; }
sleep 0.5
xdotool mousemove --window "$cwid" $((95 + 28)) $((192 + 12)) click 1   # 确认
for _ in $(seq 50); do [ "$(sql "select count(*) from 个人信息")" = 1 ] && break; sleep 0.1; done
import -window root "$out/checked-in.png"
row=$(sql "select 学号,姓名,宿舍号 from 个人信息")
[ "$row" = "2024010001|Wang Wei|1203" ] || fail "the check-in stored: '$row'"
[ "$(sql "select 已住人数 from 宿舍信息")" = 3 ] || fail "the room's count did not rise"
key Return                                                          # the box that says it is stored
sleep 0.5
step "stored in ~office/.local/share/Sorvane/Sorvane.mdb: $row"

step "printing the room list to a PDF file"
click_at 150 12                                                     # 房间信息
click_at 197 501                                                    # 按钮所有房间列表
sleep 0.5
xdotool mousemove --window "$wid" 250 250 click 3
sleep 0.5
key Down Down Down Return                                           # 打印...
timeout 10 xdotool search --sync --onlyvisible --name '^打印设置$' >/dev/null || { import -window root "$out/no-print-heading.png"; fail "the print settings dialog did not appear"; }
sleep 0.5
key Return                                                          # the title as proposed
timeout 10 xdotool search --sync --onlyvisible --name '^打印$' >/dev/null || { import -window root "$out/no-print-dialog.png"; fail "the print dialog did not appear"; }
sleep 0.5
import -window root "$out/print-dialog.png"
key Return
pdf="$target/home/office/Documents/房间列表-$(date +%F).pdf"
for _ in $(seq 100); do [ -s "$pdf" ] && break; sleep 0.1; done
[ -s "$pdf" ] || { import -window root "$out/no-pdf.png"; fail "nothing was printed to $pdf"; }
cp "$pdf" "$out/"
pdftotext -layout "$pdf" - | grep -q 1203 || fail "the PDF does not hold the room list"
step "printed: $(pdfinfo "$pdf" | grep -E '^Pages' | tr -s ' ')"

kill "$app"; wait "$app" 2>/dev/null || true
app=""
backups=$(ls "$target/home/office/.local/share/Sorvane/backups" | wc -l)

step "apt-get purge sorvane"
inside apt-get purge -y -q sorvane >>"$out/apt.log" 2>&1 || fail "the package could not be removed"
[ ! -e "$target/usr/bin/sorvane" ] || fail "the program is still there"
[ "$(sql "select 学号 from 个人信息")" = 2024010001 ] || fail "the database is gone or changed"
[ "$(ls "$target/home/office/.local/share/Sorvane/backups" | wc -l)" = "$backups" ] || fail "the backups are gone"
step "after removal the database and its $backups backup(s) are still there"
echo "clean system passed in $((SECONDS - start)) s; screenshots and the PDF in $out"
