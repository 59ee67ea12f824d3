#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "DataBaseFixture.h"
#include "db/Storing.h"

namespace {

// Another station (here another connection) stores into the same database
// while the window is open; the window shows it when shown again or when a
// search is made, not before.
class OtherStations : public DataBaseFixture {
 protected:
  void storeElsewhere(const char* imie, const char* nazwisko, const char* pesel) {
    TDM other(dm->databasePath());
    TPerson p;
    p.Imie = QString::fromUtf8(imie);
    p.Nazwisko = QString::fromUtf8(nazwisko);
    p.PESEL = QString::fromUtf8(pesel);
    ASSERT_TRUE(storeAudimo(other.connection(), p, TAudimo{}));
  }
  // Another program changes the database's tables themselves.
  void alterElsewhere(const QString& sql) {
    const QString name = QStringLiteral("elsewhere");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(dm->databasePath());
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
  }
  // Pixels of the grid's note where its rows would be.
  static int notePixels(DataGrid* grid) {
    const QImage image = grid->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == QColor(Qt::darkRed) ? 1 : 0;
    return n;
  }
};

TEST_F(OtherStations, ShowingTheWindowAgainListsWhatOthersStored) {
  w->show();
  ASSERT_EQ(column(w->PersonGrid).size(), 4);
  storeElsewhere("Ewa", "Żak", "95050512345");
  w->hide();
  w->show();
  EXPECT_TRUE(column(w->PersonGrid).contains(QStringLiteral("EŻ95050512345")));
  EXPECT_EQ(column(w->PersonGrid).size(), 5);
}

TEST_F(OtherStations, ASearchListsWhatOthersStored) {
  w->show();
  search(QString(), QString(), QStringLiteral("ż"));
  EXPECT_EQ(column(w->PersonGrid), QStringList());
  storeElsewhere("Ewa", "Żak", "95050512345");
  search(QString(), QString(), QStringLiteral("ż"));
  EXPECT_EQ(column(w->PersonGrid), QStringList{QStringLiteral("EŻ95050512345")});
  // The same search again: the new person's result is there too.
  ASSERT_TRUE(persons().locate(QStringLiteral("Id"), QStringLiteral("EŻ95050512345")));
  EXPECT_EQ(column(w->AudimoGrid).size(), 1);
}

// A table taken away under the window (a server gone would do the same): the
// search says which grid could not be read and why, the grid says it where
// its rows would be, and once the table is back a search shows the rows again.
TEST_F(OtherStations, AGridThatCannotBeReadSaysWhyAndIsNoEmptyList) {
  const struct {
    const char* table;
    DataGrid* TFDataBase::*grid;
    const char16_t* status;
    int rows;  // of Łucja Śliwińska, the current person
  } cases[] = {
      {"person", &TFDataBase::PersonGrid, u"Nie można odczytać listy osób: ", 4},
      {"audimo", &TFDataBase::AudimoGrid, u"Nie można odczytać wyników Audimo 2005: ", 2},
  };
  w->show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    DataGrid* grid = w.get()->*c.grid;
    clickRow(w->PersonGrid, 0);
    ASSERT_EQ(column(grid).size(), c.rows);
    EXPECT_TRUE(w->StatusLabel->text().isEmpty());
    EXPECT_EQ(notePixels(grid), 0);

    const QString table = QLatin1String(c.table);
    alterElsewhere(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(table));
    search(QString(), QString(), QString());
    EXPECT_TRUE(grid->gridModel()->readFailed());
    EXPECT_TRUE(column(grid).isEmpty());
    EXPECT_TRUE(w->StatusLabel->isVisible());
    EXPECT_TRUE(w->StatusLabel->text().startsWith(QString::fromUtf16(c.status)))
        << w->StatusLabel->text().toStdString();
    EXPECT_TRUE(w->StatusLabel->text().contains(QStringLiteral("no such table: ") + table))
        << w->StatusLabel->text().toStdString();
    EXPECT_GT(notePixels(grid), 0);

    alterElsewhere(QStringLiteral("ALTER TABLE gone RENAME TO %1").arg(table));
    search(QString(), QString(), QString());
    clickRow(w->PersonGrid, 0);
    EXPECT_FALSE(grid->gridModel()->readFailed());
    EXPECT_EQ(column(grid).size(), c.rows);
    EXPECT_TRUE(w->StatusLabel->text().isEmpty());
    EXPECT_EQ(notePixels(grid), 0);
  }
  EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

}  // namespace
