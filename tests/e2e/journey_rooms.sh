# The room page on a real X server: a room is registered by real clicks and typing, shows in
# the list and in the file; a row picked with the mouse is changed and another is deleted.
source "$(dirname "$0")/lib.sh"

# Positions inside the main window: the tab control at 8,0, the group boxes relative to it.
ROOMS_TAB="150 12"          # caption of the page "    房间信息    "
FORM_X=540; FORM_Y=32       # 分组框5
LIST_X=15; LIST_Y=32        # 分组框4
at_form() { click_at $((FORM_X + $1)) $((FORM_Y + $2)); }
at_list() { click_at $((LIST_X + $1)) $((LIST_Y + $2)); }

# Replaces the content of a one-line edit box of the form (centre given inside 分组框5).
type_into_form() { at_form "$1" "$2"; type_text "$3"; }

room_row() { sql "select 宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别 from 宿舍信息 where 宿舍号='$1'"; }

# Clicks row n (0 = first) of 超级列表框2. The facilities typed below take two lines, so every
# row is two lines high.
ROW0_Y=51; ROW_H=26         # inside 分组框4: the list at 12,20 under its header
pick_row() { at_list 60 $((ROW0_Y + $1 * ROW_H)); }

# The title of a visible window of the program other than the main window (a message box).
message_box() {
    local w
    for w in $(xdotool search --onlyvisible --classname sorvane 2>/dev/null); do
        # a window may go away between the search and the look at its name
        [ "$w" != "$WID" ] && { xdotool getwindowname "$w" 2>/dev/null || true; }
    done
    return 0
}

# Whether the first row of the list shows anything (its strip is not a blank background).
first_row_drawn() { region_drawn 30 72 480 20; }

start_x
start_app
click_at $ROOMS_TAB
first_row_drawn && fail "the room list is not empty at start"

# A first room, registered by typing into the form and picking the gender from its list.
type_into_form 158 30 "101"
at_form 158 67; key Down; key Down; key Return           # opens the list, picks "女"
type_into_form 158 104 "8661234"
type_into_form 158 142 "04"
type_into_form 158 176 "B3"
at_form 134 265; type_text $'fan 2\ndesk 4'
at_form 64 332                                            # 信息录入
[ "$(room_row 101)" = "101|4|0|fan 2
desk 4|8661234|B3|女" ] || fail "room 101 not stored as typed: $(room_row 101)"

# A second room; the form keeps its values, so only the number and capacity change.
type_into_form 158 30 "102"
type_into_form 158 142 "6"
at_form 64 332
[ "$(sql 'select count(*) from 宿舍信息')" = 2 ] || fail "room 102 not stored"
first_row_drawn || fail "the room list shows nothing after the registrations"
screenshot rooms_registered

# Pressing again is refused as a duplicate: a message box with the program's title in full
# appears over the window; Return closes it.
at_form 64 332
for _ in $(seq 50); do [ -n "$(message_box)" ] && break; sleep 0.2; done
[ "$(message_box)" = "通用Sorvane系统 Keldrin系列软件 Ver:1.0" ] || fail "no message box with the program's title after a duplicate registration: $(message_box)"
screenshot rooms_duplicate
key Return
sleep 0.3
[ -z "$(message_box)" ] || fail "the message box did not close"
[ "$(sql 'select count(*) from 宿舍信息')" = 2 ] || fail "the duplicate changed the table"

# Pick the first row with the mouse (the form, showing 102, takes room 101), change its
# capacity, and save the change.
pick_row 0
type_into_form 158 142 "3"
at_form 203 332                                           # 信息修改
[ "$(room_row 101)" = "101|3|0|fan 2
desk 4|8661234|B3|女" ] || fail "room 101 not modified: $(room_row 101)"

# Pick the second row and delete it; the empty room is asked about first (是/否, 否 the
# default): Tab moves the focus from 否 to 是, space presses it.
pick_row 1
at_list 323 469                                           # 删除房间
sleep 0.5
key Tab
key space
sleep 0.5
[ "$(sql 'select 宿舍号 from 宿舍信息')" = 101 ] || fail "room 102 not deleted: $(sql 'select 宿舍号 from 宿舍信息')"
screenshot rooms_after_delete

close_app
echo "journey_rooms passed"
