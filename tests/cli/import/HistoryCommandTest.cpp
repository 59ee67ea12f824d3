/*
 * Runs real imports through the command line and then checks what the history command prints about
 * them: the order of the CSV rows, the note on mixed-up names, the two filters and the refusal of
 * wrong calls. The fixture gives each test its own folder and database path. A test fills the
 * journal with the fixture's import, may change a row directly through RawDb, and then reads the
 * printed rows back through csvLines.
 */
#include <QDir>
#include <QFile>

#include "core/db/RawDb.h"
#include "core/import/ResultLines.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"

namespace {

// Drops the three BOM bytes and splits at CRLF without regard to quoting, so a cell holding a line
// break would be torn in two. A header and two entries, each ended by CRLF, split into four
// pieces; the last, empty one is checked and removed, leaving three.
QStringList csvLines(const QByteArray& out) {
  EXPECT_TRUE(out.startsWith("\xEF\xBB\xBF"));
  QStringList rows = QString::fromUtf8(out.mid(3)).split(QStringLiteral("\r\n"));
  EXPECT_EQ(rows.takeLast(), QString());
  return rows;
}

class HistoryCommand : public ::testing::Test {
 protected:
  // ASSERT_EQ leaves only this helper when the import fails; the calling test goes on.
  void import(const QString& name, const QString& line, QDate date = QDate(2005, 3, 7)) {
    const QString path = folder + QLatin1Char('/') + name;
    lines::writeResultFile(path, line, date);
    const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
  }

  // Must stay the first member: the initializers of folder and db below call it.
  TestEnvironment env;
  QString folder = env.makeDir(QStringLiteral("wyniki"));
  QString db = env.root() + QStringLiteral("/orbanta.sqlite");
};

TEST_F(HistoryCommand, PrintsTheJournalNewestFirstAndFilters) {
  import(QStringLiteral("a.txt"),
         lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("00000000000")));
  import(QStringLiteral("b.txt"),
         lines::hearing(QStringLiteral("Józef"), QStringLiteral("Kłos"), QStringLiteral("00000000000")));
  {
    // An import of yesterday.
    RawDb raw(db);
    // Two days back puts a.txt before the cutoff used further down, which is yesterday's date. The
    // block ends this connection before the next command opens the same file.
    ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE journal SET Zaimportowano = ? WHERE Plik = 'a.txt'"),
                            {QDateTime::currentDateTimeUtc().addDays(-2).toString(Qt::ISODateWithMs)}));
  }

  const CliRun all = runCli({QStringLiteral("history"), QStringLiteral("--database"), db});
  ASSERT_EQ(all.status, 0) << all.err.toStdString();
  const QStringList rows = csvLines(all.out);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], QStringLiteral("Lp,Plik,Folder,Rozmiar,Zmieniony,SHA256,System,Id,Nr,Zaimportowano,Komputer,"
                                    "Linia,Pomylka,Usuniety"));
  EXPECT_TRUE(rows[1].startsWith(QStringLiteral("2,b.txt,"))) << rows[1].toStdString();
  // Both people have the initials JK and the same number, so they share one Id, and the second
  // file becomes result 2 of the person the first one made.
  EXPECT_TRUE(rows[1].contains(QStringLiteral(",audimo,JK00000000000,2,"))) << rows[1].toStdString();
  // The last two columns are Pomylka, which sets the name in the file against the one stored
  // first, and Usuniety, here 0.
  EXPECT_TRUE(rows[1].endsWith(QStringLiteral(",w pliku: Józef Kłos; w bazie: Jan Kowalski,0")))
      << rows[1].toStdString();
  EXPECT_TRUE(rows[2].startsWith(QStringLiteral("1,a.txt,"))) << rows[2].toStdString();

  const QString today = QDate::currentDate().toString(Qt::ISODate);
  const CliRun since = runCli({QStringLiteral("history"), QStringLiteral("--database"), db, QStringLiteral("--since"),
                               QDate::currentDate().addDays(-1).toString(Qt::ISODate)});
  // The header and b.txt; the backdated a.txt is filtered out.
  EXPECT_EQ(csvLines(since.out).size(), 2);
  const CliRun mixups =
      runCli({QStringLiteral("history"), QStringLiteral("--mixups"), QStringLiteral("--database"), db});
  const QStringList mixupRows = csvLines(mixups.out);
  ASSERT_EQ(mixupRows.size(), 2);
  EXPECT_TRUE(mixupRows[1].startsWith(QStringLiteral("2,b.txt,")));
  // Both filters at once still leave the header and b.txt.
  EXPECT_EQ(csvLines(runCli({QStringLiteral("history"), QStringLiteral("--database"), db, QStringLiteral("--since"),
                             today, QStringLiteral("--mixups")})
                         .out)
                .size(),
            2);
}

TEST_F(HistoryCommand, WrongCallsAreRefused) {
  for (const QStringList& args :
       {QStringList{QStringLiteral("--since"), QStringLiteral("2005-13-01")}, QStringList{QStringLiteral("--since")},
        QStringList{QStringLiteral("--since"), QStringLiteral("5.3.2005")}, QStringList{QStringLiteral("person")},
        QStringList{QStringLiteral("--everything")}}) {
    // The wrong part goes last, so a lone --since has nothing after it to take as its value.
    QStringList call{QStringLiteral("history"), QStringLiteral("--database"), db};
    call += args;
    const CliRun run = runCli(call);
    EXPECT_EQ(run.status, 2) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Użycie: orbanta-cli history"))) << run.err.toStdString();
  }
}

}  // namespace
