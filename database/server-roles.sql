-- The rights of the desks on a server database, held by three group roles; each person's login
-- role is made a member of one of them. Run it as the owner of the tables (again after any
-- upgrade script, which adds tables), for instance:
--   psql -d sorvane -v ON_ERROR_STOP=1 -f server-roles.sql
-- then, for each person (the password is asked for and sent hashed with SCRAM, never shown):
--   psql -d sorvane -c "CREATE ROLE wang LOGIN IN ROLE sorvane_desk" -c "\password wang"
-- Safe to run twice. The rights are the server's own: a desk cannot exceed them with any other
-- client either.
--   sorvane_admin     every table: read, add, change, remove (restore, imports, corrections)
--   sorvane_desk      rooms, residents, departments and the stay history: read, add, change,
--                     remove; the accounts: read
--   sorvane_readonly  every table: read only
-- On the operation log no role but the tables' owner may change or remove a row: the desks add
-- rows and read them, so nobody at a desk can rewrite what was done.
DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'sorvane_admin') THEN CREATE ROLE sorvane_admin NOLOGIN; END IF; END $$;
DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'sorvane_desk') THEN CREATE ROLE sorvane_desk NOLOGIN; END IF; END $$;
DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'sorvane_readonly') THEN CREATE ROLE sorvane_readonly NOLOGIN; END IF; END $$;

REVOKE ALL ON 宿舍信息, 个人信息, 院系专业, 住宿记录, 账号, 操作日志 FROM PUBLIC;
REVOKE ALL ON 宿舍信息, 个人信息, 院系专业, 住宿记录, 账号, 操作日志 FROM sorvane_admin, sorvane_desk, sorvane_readonly;

GRANT SELECT, INSERT, UPDATE, DELETE ON 宿舍信息, 个人信息, 院系专业, 住宿记录, 账号 TO sorvane_admin;
GRANT SELECT, INSERT, UPDATE, DELETE ON 宿舍信息, 个人信息, 院系专业, 住宿记录 TO sorvane_desk;
GRANT SELECT ON 宿舍信息, 个人信息, 院系专业, 住宿记录 TO sorvane_readonly;
-- The program's own sign-in reads the accounts (their salted Argon2id hashes) on the desk's link.
GRANT SELECT ON 账号 TO sorvane_desk, sorvane_readonly;
-- The log: added to and read, never changed or removed, by every desk (the administrator's too).
GRANT SELECT, INSERT ON 操作日志 TO sorvane_admin, sorvane_desk, sorvane_readonly;
-- The identity columns' sequences, for the rows the desks add.
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO sorvane_admin, sorvane_desk;
