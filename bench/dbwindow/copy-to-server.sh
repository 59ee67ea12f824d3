#!/bin/sh
# Copies a database file made by orbanta-bench-db (or make-school-db.sh) into
# an empty server database: the program makes its own tables there
# (orbanta-bench-db --schema), then every table's rows go over as they are,
# through COPY. The file's triggers already kept its counts, groups and
# marks, so the server's are held off while copying (the copy is the same
# state, not new writes). VACUUM ANALYZE then does what the server's
# autovacuum does on its own a minute after such a load.
#   copy-to-server.sh GENERATOR FILE.sqlite postgresql://...
set -eu
list=$(mktemp)
trap 'rm -f "$list"' EXIT
generator=$1 file=$2 address=$3
"$generator" --schema "$address"
tables=$(psql -X -At -d "$address" -c \
  "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' AND table_type = 'BASE TABLE'")
for table in $tables; do
  # Only the columns both have, by name (the server folds names to lower case).
  server_columns=$(psql -X -At -d "$address" -c \
    "SELECT column_name FROM information_schema.columns WHERE table_name = '$table' ORDER BY ordinal_position")
  file_columns=$(sqlite3 "$file" "SELECT lower(name) FROM pragma_table_info('$table')")
  [ -n "$file_columns" ] || continue
  printf '%s\n' $file_columns > "$list"
  columns=$(printf '%s\n' $server_columns | grep -Fx -f "$list" | paste -sd, -)
  [ -n "$columns" ] || continue
  psql -X -q -d "$address" -c "TRUNCATE $table" >/dev/null
  sqlite3 -csv -nullvalue '\N' "$file" "SELECT $columns FROM $table" |
    psql -X -q -v ON_ERROR_STOP=1 -d "$address" -c "SET session_replication_role = replica" \
      -c "COPY $table ($columns) FROM STDIN WITH (FORMAT csv, NULL '\\N')"
  echo "copy-to-server: $table $(psql -X -At -d "$address" -c "SELECT count(*) FROM $table") rows" >&2
done
psql -X -q -d "$address" -c "VACUUM ANALYZE"
