-- Adds the accounts and the operation log to a server database made before they existed. Safe to
-- run twice: existing tables and indexes are left as they are. Run it once, as the owner of the
-- tables:
--   psql -d sorvane -v ON_ERROR_STOP=1 -f upgrade-postgresql-accounts.sql
-- then server-roles.sql, which gives the desks' group roles their rights on the new tables.
-- Until this has run, the desks keep working, ask for no login and keep no log.
CREATE TABLE IF NOT EXISTS 账号 (
    用户名   TEXT NOT NULL PRIMARY KEY,
    密码散列 TEXT NOT NULL,
    角色     TEXT NOT NULL,
    创建时间 TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS 操作日志 (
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
CREATE INDEX IF NOT EXISTS 操作日志_时间 ON 操作日志 (时间);
CREATE INDEX IF NOT EXISTS 操作日志_学号 ON 操作日志 (学号);
CREATE INDEX IF NOT EXISTS 操作日志_宿舍号 ON 操作日志 (宿舍号);
