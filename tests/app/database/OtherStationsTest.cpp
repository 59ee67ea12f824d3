#include <QPushButton>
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
    ASSERT_TRUE(storeAudimo(other, p, TAudimo{}));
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
  ASSERT_TRUE(dm->PersonTable.locate(QStringLiteral("Id"), QStringLiteral("EŻ95050512345")));
  EXPECT_EQ(column(w->AudimoGrid).size(), 1);
}

}  // namespace
