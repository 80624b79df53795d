-- Optional, for an administrator who wants the server itself to refuse
-- changes to a closed month, from any program: the enterprise system's and
-- psql's writes of output rows, works rows and time-sheet rows of a closed
-- month fail with the message the client shows. Reopening the month lifts it.
-- Run it once on the database, after journal.sql (psql -f closed-months.sql); to take it away:
--   drop function accounts_dep.refuse_closed_month() cascade;

-- A row's month as year * 100 + month: from its day column, or, without one,
-- from its month and year columns.
create or replace function accounts_dep.row_month(r jsonb, day_col text) returns integer language sql immutable as $$
  select case when day_col = '' then (r->>'year')::int * 100 + (r->>'month')::int
              else (extract(year from (r->>day_col)::date) * 100 + extract(month from (r->>day_col)::date))::int end
$$;

-- Rows arrive a statement at a time; one lookup finds a closed month among them.
create or replace function accounts_dep.refuse_closed_month() returns trigger language plpgsql as $$
declare
  day_col text := tg_argv[1]; -- the triggers pass the worker's column first
  months  integer[];
  c       record;
begin
  if tg_op = 'INSERT' then
    select array_agg(distinct accounts_dep.row_month(to_jsonb(n), day_col)) into months from closed_new n;
  elsif tg_op = 'DELETE' then
    select array_agg(distinct accounts_dep.row_month(to_jsonb(o), day_col)) into months from closed_old o;
  else
    select array_agg(distinct m) into months from (
      select accounts_dep.row_month(to_jsonb(o), day_col) as m from closed_old o
      union all select accounts_dep.row_month(to_jsonb(n), day_col) from closed_new n) x;
  end if;
  select * into c from accounts_dep.month_close
    where reopened_at is null and year * 100 + month = any(months) order by year, month limit 1;
  if found then
    raise exception using errcode = 'P0001', message = format(
      'Месяц %s %s закрыт %s (%s). Изменять его нельзя. Чтобы изменить, откройте месяц: «Табель» → «Открыть месяц…» '
      'в полном режиме или tabel-batch reopen %s --reason ПРИЧИНА.',
      (array['Январь', 'Февраль', 'Март', 'Апрель', 'Май', 'Июнь', 'Июль', 'Август', 'Сентябрь', 'Октябрь', 'Ноябрь',
             'Декабрь'])[c.month],
      c.year, to_char(c.closed_at, 'DD.MM.YYYY "в" HH24:MI'),
      c.closed_by || coalesce(', рабочее место ' || nullif(c.workstation, ''), '') ||
        coalesce(', режим: ' || nullif(c.mode, ''), ''),
      to_char(make_date(c.year, c.month, 1), 'YYYY-MM'));
  end if;
  return null;
end $$;

do $$ begin perform accounts_dep.attach_row_triggers('closed', 'accounts_dep.refuse_closed_month', 'closed_old', 'closed_new'); end $$;
