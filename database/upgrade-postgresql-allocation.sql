-- Adds the room allocation's tables (the waiting list, the stored runs, the reserved or locked
-- rooms) to a server database made before they existed. Safe to run twice: existing tables and
-- indexes are left as they are. Run it once, as the owner of the tables:
--   psql -d sorvane -v ON_ERROR_STOP=1 -f upgrade-postgresql-allocation.sql
-- Then give each desk's login its rights on the new tables, for instance
--   grant select, insert, update, delete on 待分配学生, 分配批次, 分配记录, 宿舍预留 to office1;
-- Until this has run, the desks keep working; an import row without a 宿舍号 is then refused
-- and the allocation window says that the tables are missing.
CREATE TABLE IF NOT EXISTS 待分配学生 (
    学号         TEXT NOT NULL UNIQUE,
    姓名         TEXT,
    性别         TEXT,
    院系         TEXT,
    专业         TEXT,
    班级         TEXT,
    个人联系方式 TEXT,
    室友学号     TEXT,
    不同住       TEXT,
    来自批次     INTEGER NOT NULL DEFAULT 0,
    rowid        BIGINT  GENERATED ALWAYS AS IDENTITY UNIQUE
);
CREATE TABLE IF NOT EXISTS 分配批次 (
    批次号   INTEGER NOT NULL PRIMARY KEY,
    分配时间 TEXT,
    人数     INTEGER NOT NULL DEFAULT 0,
    rowid    BIGINT  GENERATED ALWAYS AS IDENTITY UNIQUE
);
CREATE TABLE IF NOT EXISTS 分配记录 (
    批次号   INTEGER NOT NULL,
    学号     TEXT NOT NULL,
    宿舍号   TEXT NOT NULL,
    室友学号 TEXT,
    不同住   TEXT,
    rowid    BIGINT  GENERATED ALWAYS AS IDENTITY UNIQUE
);
CREATE INDEX IF NOT EXISTS 分配记录_批次号 ON 分配记录 (批次号);
CREATE TABLE IF NOT EXISTS 宿舍预留 (
    宿舍号 TEXT NOT NULL PRIMARY KEY,
    院系   TEXT,
    年级   TEXT,
    锁定   INTEGER NOT NULL DEFAULT 0,
    rowid  BIGINT  GENERATED ALWAYS AS IDENTITY UNIQUE
);
