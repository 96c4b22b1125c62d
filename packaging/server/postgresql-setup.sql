-- The leaderboard's own role and database on PostgreSQL, made once by a superuser:
--
--   sudo -u postgres psql -v role=robo_orchard -v database=robo_orchard \
--     -f /usr/share/doc/robo-orchard-server/postgresql-setup.sql
--   sudo -u postgres psql -c '\password robo_orchard'
--
-- (\password asks for the password twice and sends only its hash: it stays out of the shell's
-- history and the process list.) The servers then connect as that role, apply their migrations
-- and own the tables they create; no other role may connect to the database. Run again with
-- another database (to restore a dump into, say), it keeps the role as it is.
\set ON_ERROR_STOP on
SELECT NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'role') AS new_role \gset
\if :new_role
CREATE ROLE :"role" LOGIN;
\endif
CREATE DATABASE :"database";
REVOKE ALL ON DATABASE :"database" FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE :"database" TO :"role";
\connect :"database"
-- Since PostgreSQL 15 only the database's owner may create tables in its public schema: the
-- role needs the right given here, or the first server start ends with "permission denied for
-- schema public".
GRANT USAGE, CREATE ON SCHEMA public TO :"role";
