-- Adds the indexes the searches use to a server database made before them. Safe to run twice:
-- an existing index is left as it is. Run it once, as the owner of the tables, while the desks
-- may keep working:
--   psql -d sorvane -v ON_ERROR_STOP=1 -f upgrade-postgresql-indexes.sql
CREATE INDEX IF NOT EXISTS 个人信息_宿舍号 ON 个人信息 (宿舍号);
