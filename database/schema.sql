-- The tables of the dormitory database. The program only reads and changes rows;
-- this file is used at build time to make the empty Sorvane.mdb delivered beside the program.
-- Texts are kept as UTF-16, the form the program reads them in, so reading a long list does not
-- convert every value on the way.
PRAGMA encoding = 'UTF-16le';

CREATE TABLE 宿舍信息 (
    宿舍号   TEXT    NOT NULL PRIMARY KEY,
    可住人数 INTEGER NOT NULL DEFAULT 0,
    已住人数 INTEGER NOT NULL DEFAULT 0,
    宿舍设施 TEXT,
    宿舍电话 TEXT,
    网线端口 TEXT,
    入住性别 TEXT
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
    入住日期     TEXT
);

CREATE TABLE 院系专业 (
    院系分类 TEXT NOT NULL,
    专业分类 TEXT
);
-- A department name is stored once. The uniqueness is kept on an expression of the name rather
-- than the bare column, so the index never serves "select 院系分类 from 院系专业" by itself and
-- the departments keep coming back in the order they were stored, not sorted by name.
CREATE UNIQUE INDEX 院系分类唯一 ON 院系专业 (院系分类 || '');

-- One row per finished stay: every column of 个人信息 as it was when the stay ended, when it
-- ended and how (迁出, 调宿 or 毕业迁出). Current stays are the rows of 个人信息. Files made before
-- this table existed gain it inside the first write transaction that ends a stay, from the same
-- definition in data/Statements.cpp.
CREATE TABLE 住宿记录 (
    记录号       INTEGER PRIMARY KEY,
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

-- The room allocation. 待分配学生: the students waiting for a room (an import row without a
-- 宿舍号, or a student whose placement was undone), with the numbers of the roommates they asked
-- for (室友学号) and of those they must not share with (不同住), separated by spaces or commas.
-- 分配批次 and 分配记录: each stored run of the allocation with its placements, so that a run can
-- be undone. 宿舍预留: rooms kept for a department (and grade), or locked (锁定 1: never used by a
-- run). Files made before these tables gain them inside the first write that needs them, from the
-- same definitions in data/AllocationStatements.cpp.
CREATE TABLE 待分配学生 (
    学号         TEXT NOT NULL UNIQUE,
    姓名         TEXT,
    性别         TEXT,
    院系         TEXT,
    专业         TEXT,
    班级         TEXT,
    个人联系方式 TEXT,
    室友学号     TEXT,
    不同住       TEXT,
    来自批次     INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE 分配批次 (
    批次号   INTEGER NOT NULL PRIMARY KEY,
    分配时间 TEXT,
    人数     INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE 分配记录 (
    批次号   INTEGER NOT NULL,
    学号     TEXT NOT NULL,
    宿舍号   TEXT NOT NULL,
    室友学号 TEXT,
    不同住   TEXT
);
CREATE INDEX 分配记录_批次号 ON 分配记录 (批次号);
CREATE TABLE 宿舍预留 (
    宿舍号 TEXT NOT NULL PRIMARY KEY,
    院系   TEXT,
    年级   TEXT,
    锁定   INTEGER NOT NULL DEFAULT 0
);

-- The accounts that may sign in. While it holds no row the program asks for no login. 密码散列 is
-- libsodium's Argon2id text (the salt and the limits inside it); no password is ever stored.
-- A restore keeps the current file's accounts and log: the chosen file's are not taken.
CREATE TABLE 账号 (
    用户名   TEXT NOT NULL PRIMARY KEY,
    密码散列 TEXT NOT NULL,
    角色     TEXT NOT NULL,
    创建时间 TEXT NOT NULL
);

-- One row per write, stored in the same transaction as the write. 散列 chains each row to the one
-- before (core/OperationLog.h). Files made before these tables gain them inside the first write
-- transaction, from the same definitions in data/AccountStatements.cpp.
CREATE TABLE 操作日志 (
    序号   INTEGER PRIMARY KEY,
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
