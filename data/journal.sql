-- The months' closes and the change journal. Safe to run again on a database
-- that has them.

-- A month's close: who closed it, from where and in which mode, and, once it
-- is reopened, who reopened it and why. At most one close of a month is open.
create table if not exists accounts_dep.month_close (
    id            serial primary key,
    month         integer not null,
    year          integer not null,
    closed_at     timestamptz not null default now(),
    closed_by     text not null default session_user,
    workstation   text,
    mode          text,
    client_addr   inet default inet_client_addr(),
    reopened_at   timestamptz,
    reopened_by   text,
    reopen_reason text,
    reopen_from   text
);
create unique index if not exists month_close_open on accounts_dep.month_close (year, month) where reopened_at is null;

-- What a close signed: each worker's hours, money and money without the
-- coefficient for the month, as the papers print them.
create table if not exists accounts_dep.month_close_figures (
    close_id  integer not null references accounts_dep.month_close (id) on delete cascade,
    w_id      integer not null,
    hours     bigint not null default 0,
    money     numeric(15, 2) not null default 0,
    money_net numeric(15, 2) not null default 0,
    primary key (close_id, w_id)
);

-- Every insert, update and delete of output rows, works rows and time-sheet
-- rows, by whatever program made it: when, the database user, the program's
-- name for itself, the client's address, and the row before and after.
create table if not exists accounts_dep.change_journal (
    id          bigserial primary key,
    at          timestamptz not null default now(),
    db_user     text not null default session_user,
    application text default current_setting('application_name'),
    client_addr inet default inet_client_addr(),
    tbl         text not null,
    op          text not null,
    row_id      integer,
    w_id        integer,
    day         date,
    month       integer not null,
    year        integer not null,
    before      jsonb,
    after       jsonb
);
create index if not exists change_journal_month on accounts_dep.change_journal (year, month, at);
create index if not exists change_journal_row on accounts_dep.change_journal (tbl, row_id);

-- The journal is written a statement at a time from the statement's
-- transition tables. The trigger's arguments name the row's worker and day
-- columns; without a day column (the time sheet) the row's month and year
-- columns say its month. A statement that writes many time-sheet lines (a
-- rebuild rewrites thousands, which would otherwise cost more to journal than
-- to write) makes one entry per month with the number of lines; one line's
-- change is journaled with the line before and after, as every output and
-- works row is.
create or replace function accounts_dep.journal_rows() returns trigger language plpgsql as $$
declare
  w_col   text := tg_argv[0];
  day_col text := tg_argv[1];
  lines   bigint;
  changes text := case tg_op
    when 'INSERT' then 'select null::jsonb as o, to_jsonb(n) as n from journal_new n'
    when 'DELETE' then 'select to_jsonb(o) as o, null::jsonb as n from journal_old o'
    else 'select to_jsonb(o) as o, to_jsonb(n) as n from journal_old o join journal_new n on n.id = o.id' end;
  months  text := case tg_op
    when 'DELETE' then 'select month, year from journal_old'
    else 'select month, year from journal_new' end;
begin
  if day_col = '' then
    execute format('select count(*) from (%s) m', months) into lines;
    if lines > 1 then
      execute format($q$
        insert into accounts_dep.change_journal (tbl, op, month, year, before, after)
        select $1, $2, month, year,
               case when $2 <> 'insert' then jsonb_build_object('lines', count(*)) end,
               case when $2 <> 'delete' then jsonb_build_object('lines', count(*)) end
        from (%s) m group by month, year $q$, months)
        using tg_table_name, lower(tg_op);
      return null;
    end if;
  end if;
  execute format($q$
    insert into accounts_dep.change_journal (tbl, op, row_id, w_id, day, month, year, before, after)
    select $1, $2, (r->>'id')::int, (r->>%1$L)::int, d, coalesce(extract(month from d)::int, (r->>'month')::int),
           coalesce(extract(year from d)::int, (r->>'year')::int), o, n
    from (select o, n, coalesce(n, o) as r, case when %2$L = '' then null else (coalesce(n, o)->>%2$L)::date end as d
          from (%3$s) c) x $q$,
    w_col, day_col, changes)
    using tg_table_name, lower(tg_op);
  return null;
end $$;

-- Puts `fn` on the output, works and time-sheet tables as three statement
-- triggers (insert, update, delete) named <table>_<suffix>_<event>, reading the
-- statement's rows as `old_name` and `new_name`, with each table's worker and
-- day columns as the function's arguments.
create or replace function accounts_dep.attach_row_triggers(suffix text, fn text, old_name text, new_name text)
returns void language plpgsql as $$
declare
  t record;
begin
  for t in select * from (values ('smena', 'w_id', 'data'), ('fatigue', 'id_p', 'd_date'), ('h_tabel', 'w_id', ''))
                          v(tbl, w_col, day_col) loop
    execute format('create or replace trigger %1$I after insert on accounts_dep.%2$I referencing new table as %3$I '
                   'for each statement execute function %4$s(%5$L, %6$L)',
                   t.tbl || '_' || suffix || '_insert', t.tbl, new_name, fn, t.w_col, t.day_col);
    execute format('create or replace trigger %1$I after update on accounts_dep.%2$I referencing old table as %3$I '
                   'new table as %4$I for each statement execute function %5$s(%6$L, %7$L)',
                   t.tbl || '_' || suffix || '_update', t.tbl, old_name, new_name, fn, t.w_col, t.day_col);
    execute format('create or replace trigger %1$I after delete on accounts_dep.%2$I referencing old table as %3$I '
                   'for each statement execute function %4$s(%5$L, %6$L)',
                   t.tbl || '_' || suffix || '_delete', t.tbl, old_name, fn, t.w_col, t.day_col);
  end loop;
end $$;

do $$ begin perform accounts_dep.attach_row_triggers('journal', 'accounts_dep.journal_rows', 'journal_old', 'journal_new'); end $$;
