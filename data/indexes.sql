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
-- Works rows by the month they are booked to: the average price finds the
-- month's rows without reading every year's.
create index if not exists fatigue_month_idx on accounts_dep.fatigue (i_year, i_mnth);
-- A worker's output of a day, whatever the shift: every save checks the
-- worker's day against 24 hours, and the index on worker, shift and day would
-- read all of the worker's history to find it.
create index if not exists smena_worker_day_idx on accounts_dep.smena (w_id, data);
-- The time sheet's keys with the month first (a database made before they
-- were): a rebuild then writes its month's lines into a few pages at the
-- keys' end, however many years lie behind, instead of one page per worker
-- spread over the whole history. The same keys, so the same lines are unique.
do $$
begin
  if exists (select 1 from pg_indexes where schemaname = 'accounts_dep' and indexname = 'h_tabel_shift_key'
             and indexdef like '%(w_id, smena, month, year)%') then
    drop index accounts_dep.h_tabel_shift_key;
    create unique index h_tabel_shift_key on accounts_dep.h_tabel (year, month, w_id, smena) where smena > 0;
  end if;
  if exists (select 1 from pg_indexes where schemaname = 'accounts_dep' and indexname = 'h_tabel_works_key'
             and indexdef like '%(w_id, i_type, i_night, id_nom, month, year)%') then
    drop index accounts_dep.h_tabel_works_key;
    create unique index h_tabel_works_key on accounts_dep.h_tabel (year, month, w_id, i_type, i_night, id_nom)
      where smena = 0;
  end if;
end $$;
