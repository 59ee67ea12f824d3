#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QStringList>

#include "BrowseFixture.h"
#include "db/TableGridModel.h"

namespace {

// Collects what Qt's model tester finds wrong; it reports through warnings.
class TesterWarnings {
 public:
  TesterWarnings() {
    collected().clear();
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type != QtDebugMsg && type != QtInfoMsg) collected() << text;
    });
  }
  ~TesterWarnings() { qInstallMessageHandler(previous_); }
  TesterWarnings(const TesterWarnings&) = delete;
  TesterWarnings& operator=(const TesterWarnings&) = delete;

  static QStringList& collected() {
    static QStringList list;
    return list;
  }

 private:
  QtMessageHandler previous_;
};

QString personId(int i) { return QStringLiteral("KS%1").arg(i, 11, 10, QLatin1Char('0')); }

class GridModelConsistency : public BrowseFixture {
 protected:
  void addPersons(int from, int to) {
    dm.beginTransaction();
    for (int i = from; i < to; ++i) {
      const QByteArray id = personId(i).toLatin1();
      const QByteArray name = QStringLiteral("Imię%1").arg(i).toUtf8();
      addPerson({id.constData(), id.constData() + 2, name.constData(), "Nowak"});
    }
    dm.commitTransaction();
  }
};

// Every signal the grid model sends, through filters, deletes, a current person that changes the result grid, another
// station's writes and a failed read, keeps to the rules views rely on.
TEST_F(GridModelConsistency, EveryChangeKeepsTheModelConsistent) {
  addPersons(0, 120);
  for (int i = 0; i < 120; i += 7) addResult("audimo", personId(i).toLatin1().constData(), 1);
  TesterWarnings warnings;
  TableGridModel persons(
      dm.connection(), schema::person(), false,
      {{QStringLiteral("Id"), QStringLiteral("Identyfikator")}, {QStringLiteral("Imie"), QStringLiteral("Imię")}});
  TableGridModel results(dm.connection(), schema::audimo(), true,
                         {{QStringLiteral("Id"), QStringLiteral("Identyfikator")},
                          {QStringLiteral("DataBad"), QStringLiteral("Data badania")}});
  tablerows::follow(persons, results);
  QAbstractItemModelTester personTester(&persons, QAbstractItemModelTester::FailureReportingMode::Warning);
  QAbstractItemModelTester resultTester(&results, QAbstractItemModelTester::FailureReportingMode::Warning);

  // Pages large enough to hold every row: Qt's tester calls fetchMore from its
  // own modelReset handler, before it marks the reset as ended, so rows that
  // a count inserts there would be taken for a change within the reset.
  persons.setPageSize(200);
  QCoreApplication::processEvents();
  EXPECT_EQ(persons.rowCount(), 120);
  for (const int row : {0, 14, 63, 119}) ASSERT_TRUE(persons.setCurrentRow(row)) << row;

  persons.setFilterText(QStringLiteral("Imie = 'imię1*'"));
  persons.setFiltered(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(persons.rowCount(), 31);  // 1, 10 to 19, 100 to 119
  ASSERT_TRUE(persons.setCurrentRow(3));
  tablerows::deleteCurrent(persons);
  QCoreApplication::processEvents();
  persons.setFiltered(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(persons.rowCount(), 119);

  {
    TDM other(path);
    other.connection().execute(QStringLiteral("DELETE FROM person WHERE Id >= ?"), {personId(50)});
  }
  dm.connection().changed();
  QCoreApplication::processEvents();
  EXPECT_EQ(persons.rowCount(), 49);

  // The table goes away under the grid and comes back.
  elsewhere(QStringLiteral("ALTER TABLE person RENAME TO person_away"));
  dm.connection().changed();
  QCoreApplication::processEvents();
  EXPECT_TRUE(persons.readFailed());
  elsewhere(QStringLiteral("ALTER TABLE person_away RENAME TO person"));
  persons.retry();
  QCoreApplication::processEvents();
  EXPECT_EQ(persons.rowCount(), 49);

  EXPECT_TRUE(warnings.collected().isEmpty()) << warnings.collected().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
