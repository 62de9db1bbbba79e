# The queries page on a real X server: rooms and residents are put into the file before the
# program starts; a resident search and a room search are run by real clicks and typing, and
# the lists are seen on screen.
source "$(dirname "$0")/lib.sh"

# Positions inside the main window: tab control (8,0) + group box + control (centres).
TAB_QUERIES=(258 12)
RESIDENT_ROOM_BOX=(121 154)    # 编辑框_个人信息查询_按宿舍号: 8+6+66+41, 0+32+112+10
RESIDENT_SEARCH=(95 200)       # 按钮_个人信息查询: 8+6+34+47, 0+32+152+16
ROOM_NUMBER_BOX=(121 323)      # 编辑框_宿舍信息查询_按宿舍号: 8+6+75+32, 0+285+28+10
ROOM_SEARCH=(87 440)           # 按钮_宿舍信息查询: 8+6+26+47, 0+285+139+16
# The lists' row areas (below their column titles), in window pixels: x y width height.
RESIDENT_ROWS=(172 64 636 170) # 超级列表框4 at 8+6+156, 0+32+16
ROOM_ROWS=(172 317 636 160)    # 超级列表框5 at 8+6+156, 0+285+15

# The number of text lines shown in a region of a screenshot of the whole screen (the window
# stands at 50,50): runs of pixel rows that hold dark pixels.
text_lines() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5
    convert "$shot" -crop "${w}x${h}+$((50 + x))+$((50 + y))" +repage -colorspace Gray -threshold 50% -negate \
        -scale "1x${h}!" -threshold 0 txt:- |
        awk 'NR > 1 { dark = ($0 ~ /#FFFFFF|gray\(255\)|white/); if (dark && !was) n++; was = dark } END { print n + 0 }'
}

start_x
mkdir -p "$WORK/app"
cp "$SORVANE_EMPTY_DB" "$WORK/app/Sorvane.mdb"
sqlite3 "$WORK/app/Sorvane.mdb" <<'SQL'
insert into 宿舍信息 values ('101',4,2,'桌椅4套','8661','A-01','男'), ('10',6,6,'桌椅6套','8662','A-02','男'),
  ('210',4,5,'桌椅4套','8663','B-10','女'), ('302',8,0,'桌椅8套','8664','C-20','女');
insert into 个人信息 values
  ('2006010001','王伟','10','男','经济技术分院','电子商务','2006级1班','13800000001','2008-09-01 08:00:00'),
  ('2006010002','李娜','210','女','信息工程学院','软件工程','2007级2班','13800000002','2008-09-02 09:30:00'),
  ('2006010003','张伟','101','男','机电工程学院','数控技术','2008级3班','13800000003','2008-09-03 10:00:00'),
  ('2006010004','赵敏','302','女','外国语学院','日语','2008级5班','866','2008-09-05 12:00:00');
SQL
start_app
before=$(sql "select count(*) from 宿舍信息; select count(*) from 个人信息;")

click_at "${TAB_QUERIES[@]}"
screenshot queries_empty
[ "$(text_lines "$E2E_OUT/queries_empty.png" "${RESIDENT_ROWS[@]}")" = 0 ] || fail "the resident list is not empty at start"
[ "$(text_lines "$E2E_OUT/queries_empty.png" "${ROOM_ROWS[@]}")" = 0 ] || fail "the room list is not empty at start"

# Residents whose room number contains 10: 王伟 (10), 李娜 (210), 张伟 (101).
click_at "${RESIDENT_ROOM_BOX[@]}"
type_text "10"
click_at "${RESIDENT_SEARCH[@]}"
# Rooms whose number contains 10, each with its members.
click_at "${ROOM_NUMBER_BOX[@]}"
type_text "10"
click_at "${ROOM_SEARCH[@]}"
sleep 0.5
screenshot queries_found
lines=$(text_lines "$E2E_OUT/queries_found.png" "${RESIDENT_ROWS[@]}")
[ "$lines" = 3 ] || fail "the resident search shows $lines rows, not 3"
lines=$(text_lines "$E2E_OUT/queries_found.png" "${ROOM_ROWS[@]}")
[ "$lines" = 3 ] || fail "the room search shows $lines rows, not 3 (101, 10, 210)"
[ "$(sql "select count(*) from 宿舍信息; select count(*) from 个人信息;")" = "$before" ] || fail "a search changed the file"

close_app
echo "journey_queries passed"
