-- Indexes the client's month work reads by. They change no data; an
-- administrator adds them to the plant's database once, with the rights of
-- the tables' owner:  psql -d prodbase -f indexes.sql
-- A month's output rows by their day alone: the server then costs a month's
-- range right however long the history grows (the index on day and shift
-- serves the register's day lists).
create index if not exists smena_day_idx on accounts_dep.smena (data);
-- The time sheet's lines by month: a rebuild deletes and reads one month's
-- lines without scanning every year's.
create index if not exists h_tabel_month_idx on accounts_dep.h_tabel (year, month);
