#!/bin/sh
# Loads db/firebird/schema.sql and seed.sql into a throw-away embedded Firebird
# database (isql-fb, no server needed) and checks what the program reads from
# it: the catalogue view VIEW_DB_STRUCTURE (keys and referring tables), the
# master user, and that every seeded row arrived.
# Usage: load_firebird.sh <db/firebird folder>. Exits 77 (skipped) without isql-fb.
set -u

DB_DIR=${1:?usage: load_firebird.sh <db/firebird folder>}
SCHEMA="$DB_DIR/schema.sql"
SEED="$DB_DIR/seed.sql"
ISQL=$(command -v isql-fb || command -v isql || true)
if [ -z "$ISQL" ]; then
  echo "isql-fb not found: skipped"
  exit 77
fi

WORK=$(mktemp -d /tmp/ov-schema-fb.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
DB="$WORK/test.fdb"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# 1. Create the database and load both files, stopping at the first error.
cat > "$WORK/load.sql" <<EOF
SET NAMES UTF8;
CREATE DATABASE '$DB' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;
SET BAIL ON;
INPUT '$SCHEMA';
COMMIT;
INPUT '$SEED';
COMMIT;
EOF
if ! "$ISQL" -q -b -i "$WORK/load.sql" > "$WORK/load.out" 2>&1; then
  cat "$WORK/load.out"
  echo "FAIL: the schema or the seed did not load"
  exit 1
fi

# 2. Queries, each answering one line "CHECK <name> <value>".
tables=$(grep -c -i '^CREATE TABLE' "$SCHEMA")
{
  echo "SET NAMES UTF8;"
  echo "CONNECT '$DB' USER 'SYSDBA';"
  echo "SET HEADING OFF;"
  # Every user table is in the view, each with a primary key and known types.
  echo "SELECT 'CHECK tables ' || COUNT(DISTINCT table_name) FROM VIEW_DB_STRUCTURE;"
  echo "SELECT 'CHECK tables_without_key ' || COUNT(*) FROM (SELECT table_name FROM VIEW_DB_STRUCTURE GROUP BY table_name HAVING SUM(CASE WHEN primary_key = 'Y' THEN 1 ELSE 0 END) = 0);"
  echo "SELECT 'CHECK unknown_types ' || COUNT(*) FROM VIEW_DB_STRUCTURE WHERE field_type = 'ftUnknown';"
  # The program's key query: the compound key in its declared order.
  echo "SELECT 'CHECK key ' || lower(field_name) || ' ' || lower(field_type) FROM VIEW_DB_STRUCTURE WHERE lower(table_name) = 'tb_compoundpk' AND primary_key = 'Y';"
  echo "SELECT 'CHECK key ' || lower(field_name) || ' ' || lower(field_type) FROM VIEW_DB_STRUCTURE WHERE lower(table_name) = 'clientes' AND primary_key = 'Y';"
  # The program's query for the tables that refer to a table.
  echo "SELECT 'CHECK refers ' || table_name || '.' || field_name || ' ' || field_key FROM VIEW_DB_STRUCTURE WHERE reference_table = upper('clientes') AND foreign_key = 'Y';"
  echo "SELECT 'CHECK refers_to_compras ' || COUNT(*) FROM VIEW_DB_STRUCTURE WHERE reference_table = upper('compras') AND foreign_key = 'Y';"
  # The master user and his company.
  echo "SELECT 'CHECK master ' || email || ' ' || senha FROM usuarios WHERE master = 'S';"
  echo "SELECT 'CHECK master_companies ' || COUNT(*) FROM usuarios_empresa ue JOIN usuarios u ON u.codigo = ue.codiuser WHERE u.master = 'S' AND ue.codiemp = 1;"
  # Holidays of the current year, movements of the last twelve months.
  echo "SELECT 'CHECK holidays_other_year ' || COUNT(*) FROM feriados WHERE EXTRACT(YEAR FROM data) <> EXTRACT(YEAR FROM CURRENT_DATE);"
  echo "SELECT 'CHECK purchases_outside ' || COUNT(*) FROM compras WHERE dtcadastro > CURRENT_DATE OR dtcadastro < DATEADD(-12 MONTH TO CURRENT_DATE);"
  # The CRM dashboard's last page.
  echo "SELECT 'CHECK graphs_page4 ' || COUNT(*) FROM (select FIRST 3 SKIP 9 * from tb_graphs);"
  # Every seeded row arrived.
  grep -o -i '^INSERT INTO [A-Za-z0-9_]*' "$SEED" | awk '{print tolower($3)}' | sort | uniq -c |
    while read -r n t; do
      echo "SELECT 'CHECK rows $t ' || COUNT(*) || ' of $n' FROM $t;"
    done
} > "$WORK/check.sql"

if ! "$ISQL" -q -b -i "$WORK/check.sql" > "$WORK/check.out" 2>&1; then
  cat "$WORK/check.out"
  echo "FAIL: the checks did not run"
  exit 1
fi
out=$(grep -o 'CHECK .*' "$WORK/check.out" | sed 's/ *$//')

expect() {  # expect <exact line>
  printf '%s\n' "$out" | grep -qxF "$1" || fail "expected \"$1\""
}

expect "CHECK tables $tables"
expect "CHECK tables_without_key 0"
expect "CHECK unknown_types 0"
keys=$(printf '%s\n' "$out" | grep '^CHECK key ' | tr '\n' '|')
[ "$keys" = "CHECK key id ftinteger|CHECK key itemdate ftdate|CHECK key codigo ftinteger|" ] ||
  fail "key rows: $keys"
expect "CHECK refers CLIENTES_REVISOES.CODICLI CODIGO"
expect "CHECK refers CLIENTES_VEICULOS.CODICLI CODIGO"
expect "CHECK refers TB_REPORTS.CODICLI CODIGO"
expect "CHECK refers_to_compras 1"
expect "CHECK master admin@example.com $(printf 'ADMINISTRADORadmin' | md5sum | cut -c1-32 | tr 'a-f' 'A-F')"
expect "CHECK master_companies 1"
expect "CHECK holidays_other_year 0"
expect "CHECK purchases_outside 0"
expect "CHECK graphs_page4 3"
printf '%s\n' "$out" | grep '^CHECK rows ' | while read -r _ _ t got _ want; do
  [ "$got" = "$want" ] || echo "FAIL: $t holds $got rows, the seed inserts $want"
done | grep . && failures=$((failures + 1))
[ "$(printf '%s\n' "$out" | grep -c '^CHECK rows ')" -ge 20 ] || fail "row counts missing"

if [ "$failures" -ne 0 ]; then
  echo "--- check output"
  cat "$WORK/check.out"
  exit 1
fi
echo "Firebird schema and seed loaded: $tables tables, catalogue view and seed rows as expected"
