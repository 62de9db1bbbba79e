-- Adds the stay history table to a server database made before it existed. Safe to run twice:
-- an existing table and its indexes are left as they are. Run it once, as the owner of the
-- tables, while the desks may keep working:
--   psql -d sorvane -v ON_ERROR_STOP=1 -f upgrade-postgresql-history.sql
-- Then give each desk's login its rights on the new table, for instance
--   grant select, insert, delete on 住宿记录 to office1;
-- Until this has run, the desks keep working and say that no history is being kept.
CREATE TABLE IF NOT EXISTS 住宿记录 (
    记录号       BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    学号         TEXT NOT NULL,
    姓名         TEXT,
    宿舍号       TEXT,
    性别         TEXT,
    院系         TEXT,
    专业         TEXT,
    班级         TEXT,
    个人联系方式 TEXT,
    入住日期     TEXT,
    迁出日期     TEXT NOT NULL,
    迁出方式     TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS 住宿记录_学号 ON 住宿记录 (学号);
CREATE INDEX IF NOT EXISTS 住宿记录_宿舍号 ON 住宿记录 (宿舍号);
