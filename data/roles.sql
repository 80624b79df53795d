-- The access modes as database roles, so the server itself holds each mode to
-- what it may do, whatever program a workstation's login uses (the client,
-- tabel-batch, psql):
--   tabel_full       everything the program does
--   tabel_foreman    reads; adds output rows with their brigade split, and the
--                    day cells of the time sheet a save sets (only ever to the
--                    hours the day's output rows hold); accepts, changes and
--                    deletes nothing, writes no reference list
--   tabel_reports    reads
--   tabel_warehouse  reads; accepts output rows (their "ok" mark), adds nothing
-- A workstation's login is made a member of the modes it may use:
--   create role master_ceh1 login password '...' in role tabel_foreman;
-- The client takes the mode's role after the access word; a login in none of
-- these roles works as before. Run by an administrator (roles need CREATEROLE,
-- grants the tables' owner), after schema.sql; safe to run again:
--   psql -U postgres -d prodbase -f roles.sql

do $$
declare
  r text;
begin
  foreach r in array array['tabel_full', 'tabel_foreman', 'tabel_reports', 'tabel_warehouse'] loop
    if not exists (select 1 from pg_roles where rolname = r) then
      execute format('create role %I nologin', r);
    end if;
  end loop;
end $$;

-- Every mode reads every table the papers read.
grant usage on schema accounts_dep, cmn_contractor, cmn_classifier, cmn_gds_and_srv, hrms_staffpos, cmn_department,
    adm_role to tabel_full, tabel_foreman, tabel_reports, tabel_warehouse;
grant select on all tables in schema accounts_dep, cmn_contractor, cmn_classifier, cmn_gds_and_srv, hrms_staffpos,
    cmn_department, adm_role to tabel_full, tabel_foreman, tabel_reports, tabel_warehouse;
-- The newest build that connects stamps itself before anybody logs in, whatever the mode.
grant insert, update on accounts_dep.ver to tabel_full, tabel_foreman, tabel_reports, tabel_warehouse;

-- Full: the program's own tables and the two enterprise lists its editors keep.
grant insert, update, delete on all tables in schema accounts_dep to tabel_full;
grant insert, update, delete on cmn_classifier.item, cmn_gds_and_srv.gds_and_srv to tabel_full;
grant usage, select on all sequences in schema accounts_dep, cmn_classifier, cmn_gds_and_srv to tabel_full;

-- Foreman: new output rows, the brigade split's working list, and the day
-- cells of shift lines (never a line's worker, shift or month).
grant insert on accounts_dep.smena to tabel_foreman;
grant insert, delete on accounts_dep.person_temp to tabel_foreman;
grant insert (w_id, smena, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17,
              d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31),
      update (d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23,
              d24, d25, d26, d27, d28, d29, d30, d31)
    on accounts_dep.h_tabel to tabel_foreman;
grant usage on sequence accounts_dep.smena_id_seq, accounts_dep.person_temp_id_seq, accounts_dep.h_tabel_id_seq
    to tabel_foreman;

-- Warehouse: the acceptance mark alone.
grant update (ok) on accounts_dep.smena to tabel_warehouse;

-- The journal is the database's own: every mode's change is written to it by
-- the trigger, with the owner's rights; nobody writes or erases it by hand.
revoke insert, update, delete, truncate on accounts_dep.change_journal
    from tabel_full, tabel_foreman, tabel_reports, tabel_warehouse;
alter function accounts_dep.journal_rows() security definer;

-- A session whose rights come from the foreman's role (and not from the full one).
create or replace function accounts_dep.foreman_session() returns boolean language sql stable as $$
  select pg_has_role(current_user, 'tabel_foreman', 'USAGE') and not pg_has_role(current_user, 'tabel_full', 'USAGE')
$$;

-- A foreman's save sets a shift line's day cell to the hours of that day's
-- output rows; a cell written to anything else (by hand, through psql) is refused.
create or replace function accounts_dep.foreman_cells_follow_rows() returns trigger language plpgsql as $$
declare
  bad record;
begin
  if not accounts_dep.foreman_session() then
    return null;
  end if;
  if tg_op = 'INSERT' then
    select n.w_id, n.smena, n.year, n.month, substr(c.key, 2)::int as day, c.value into bad
    from guard_new n cross join lateral jsonb_each_text(to_jsonb(n)) c
    where c.key ~ '^d[0-9]+$' and c.value is not null
      and c.value::int is distinct from accounts_dep.shift_day_hours(n.w_id, n.smena, n.year, n.month, substr(c.key, 2)::int)
    limit 1;
  else
    select n.w_id, n.smena, n.year, n.month, substr(c.key, 2)::int as day, c.value into bad
    from guard_new n join guard_old o on o.id = n.id cross join lateral jsonb_each_text(to_jsonb(n)) c
    where c.key ~ '^d[0-9]+$' and c.value is distinct from to_jsonb(o) ->> c.key
      and c.value::int is distinct from accounts_dep.shift_day_hours(n.w_id, n.smena, n.year, n.month, substr(c.key, 2)::int)
    limit 1;
  end if;
  if found then
    raise exception using errcode = '42501', message = format(
      'Ячейку табеля (работник %s, смена %s, %s) в режиме мастера можно записать только сохранением выработки: '
      'в ней сумма часов строк выработки за день.',
      bad.w_id, bad.smena, to_char(make_date(bad.year, bad.month, 1) + (bad.day - 1), 'DD.MM.YYYY'));
  end if;
  return null;
end $$;

-- The hours a shift line's day cell holds: those of the day's output rows (none past the month's end).
create or replace function accounts_dep.shift_day_hours(w integer, shift integer, y integer, m integer, d integer)
returns bigint language sql stable as $$
  select case when shift > 0 and d <= extract(day from make_date(y, m, 1) + interval '1 month - 1 day') then
    (select sum(s.time) from accounts_dep.smena s
     where s.w_id = w and s.smena = shift and s.data = make_date(y, m, 1) + (d - 1)) end
$$;

create or replace trigger h_tabel_foreman_insert after insert on accounts_dep.h_tabel
    referencing new table as guard_new for each statement execute function accounts_dep.foreman_cells_follow_rows();
create or replace trigger h_tabel_foreman_update after update on accounts_dep.h_tabel
    referencing old table as guard_old new table as guard_new
    for each statement execute function accounts_dep.foreman_cells_follow_rows();
