#!/bin/sh
# Makes the database window's synthetic database (GENERATOR COUNT PATH), then
# spreads its persons over schools, provinces and both sexes and gives every
# result readable codes with some findings, so that statistics, referrals and
# report pages do the work they do on real data. The results are then judged
# again (orbanta-bench-judge, built beside the generator), as the store judges
# each one it writes.
set -eu
generator=$1 count=$2 path=$3
judge=$(dirname "$generator")/orbanta-bench-judge
rm -f "$path"
"$generator" "$count" "$path"
sqlite3 "$path" <<'SQL'
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
BEGIN;
-- About 500 children a school: the PESEL's serial digits pick the school.
UPDATE person SET
  Wojewodztwo = substr('BCDEFGKLNOPRSTWZ', CAST(substr(PESEL, 7, 4) AS INTEGER) % 16 + 1, 1),
  Szkola = substr('GLPT', CAST(substr(PESEL, 7, 4) AS INTEGER) % 4 + 1, 1),
  SzkolaNr = CAST(substr(PESEL, 7, 4) AS INTEGER) % 500 + 1,
  Kod = printf('%02d-%03d', CAST(substr(PESEL, 7, 4) AS INTEGER) % 100, CAST(substr(PESEL, 7, 4) AS INTEGER) % 1000),
  Plec = CASE WHEN CAST(substr(PESEL, 10, 1) AS INTEGER) % 2 = 1 THEN 'M' ELSE 'K' END;
UPDATE audimo SET Pyt2 = 'A', Pyt3 = 'B', Pyt4 = 'A', Pyt5 = 'C', Pyt6 = 'A', Pyt1 = 'A', Kalib = '1',
  TonalL = '1', TonalR = '1', TestWord = 80, TestIlustr = 75,
  BID_X = CASE WHEN abs(random()) % 10 = 0 THEN '2' ELSE '1' END,
  BID_Y = '1', BID_Z = CASE WHEN abs(random()) % 20 = 0 THEN '3' ELSE '1' END;
UPDATE visimo SET Pyt1 = 'A', Pyt2 = 'B', Pyt3 = 'A', Pyt4 = 'A', Pyt5 = 'B', Pyt6 = 'A',
  Kontrast = CASE WHEN abs(random()) % 8 = 0 THEN '47435743' ELSE '57435743' END,
  Dalton = CASE WHEN abs(random()) % 12 = 0 THEN 'x91' ELSE 'x90' END, Anaglif = '7';
UPDATE fonimo SET Pyt1 = '0', Pyt2 = '1', Pyt3 = '2', Pyt4 = '0', Pyt5 = '1', Pyt6 = '1', Pyt7 = '0',
  Pyt8 = '2', Pyt9 = '1', Pyt10 = '1',
  Wyniki = CASE WHEN abs(random()) % 7 = 0 THEN '11211' ELSE '11111' END;
COMMIT;
SQL
"$judge" "$path"
