-- The tables of the dormitory database on a PostgreSQL server: the same tables, keys and
-- unique columns as the database file. The program never creates them; run this once on an empty
-- database made for the purpose, for instance:
--   createdb -E UTF8 --lc-collate=C --lc-ctype=C -T template0 sorvane
--   psql -d sorvane -v ON_ERROR_STOP=1 -f schema-postgresql.sql
-- (with the C character type the searches ignore the case of ASCII letters only, as on the file)
--
-- Each table ends in a rowid column that the server fills by itself. It numbers the rows in the
-- order they were stored, as the database file's row ids do, and the program lists rows in that
-- order on the server too: a room whose count changes keeps its place in the lists.
CREATE TABLE 宿舍信息 (
    宿舍号   TEXT    NOT NULL PRIMARY KEY,
    可住人数 INTEGER NOT NULL DEFAULT 0,
    已住人数 INTEGER NOT NULL DEFAULT 0,
    宿舍设施 TEXT,
    宿舍电话 TEXT,
    网线端口 TEXT,
    入住性别 TEXT,
    rowid    BIGINT  GENERATED ALWAYS AS IDENTITY UNIQUE
);

CREATE TABLE 个人信息 (
    学号         TEXT NOT NULL UNIQUE,
    姓名         TEXT,
    宿舍号       TEXT,
    性别         TEXT,
    院系         TEXT,
    专业         TEXT,
    班级         TEXT,
    个人联系方式 TEXT,
    入住日期     TEXT,
    rowid    BIGINT  GENERATED ALWAYS AS IDENTITY UNIQUE
);

-- The residents of a room are found through their room number: the vacancy and room searches'
-- member names, a room's check of its count, a room change. (A database made before this index
-- gains it with upgrade-postgresql-indexes.sql.)
CREATE INDEX 个人信息_宿舍号 ON 个人信息 (宿舍号);

CREATE TABLE 院系专业 (
    院系分类 TEXT NOT NULL UNIQUE,
    专业分类 TEXT,
    rowid    BIGINT  GENERATED ALWAYS AS IDENTITY UNIQUE
);

-- One row per finished stay (see schema.sql). A database made before this table existed gains it
-- with upgrade-postgresql-history.sql; until then every action works and no history is kept.
CREATE TABLE 住宿记录 (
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
CREATE INDEX 住宿记录_学号 ON 住宿记录 (学号);
CREATE INDEX 住宿记录_宿舍号 ON 住宿记录 (宿舍号);

-- The room allocation: the waiting list, the stored runs and the reserved or locked rooms (see
-- schema.sql). A database made before these tables gains them with upgrade-postgresql-allocation.sql.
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

-- The accounts and the operation log (see schema.sql). A database made before them gains them with
-- upgrade-postgresql-accounts.sql; until then no account is asked for and no log is kept.
CREATE TABLE 账号 (
    用户名   TEXT NOT NULL PRIMARY KEY,
    密码散列 TEXT NOT NULL,
    角色     TEXT NOT NULL,
    创建时间 TEXT NOT NULL
);
CREATE TABLE 操作日志 (
    序号   BIGINT PRIMARY KEY,
    时间   TEXT NOT NULL,
    账号   TEXT NOT NULL,
    电脑   TEXT,
    操作   TEXT NOT NULL,
    学号   TEXT,
    宿舍号 TEXT,
    内容   TEXT,
    散列   TEXT NOT NULL
);
CREATE INDEX 操作日志_时间 ON 操作日志 (时间);
CREATE INDEX 操作日志_学号 ON 操作日志 (学号);
CREATE INDEX 操作日志_宿舍号 ON 操作日志 (宿舍号);
