#pragma once

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <memory>

#include "db/TDM.h"
#include "db/TableGridModel.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"

// A database with persons and results written straight into its tables.
class BrowseFixture : public ::testing::Test {
 protected:
  struct Person {
    const char* id;
    const char* pesel;
    const char* imie;
    const char* nazwisko;
  };

  void addPerson(const Person& p, int s = 0, int w = 0, int m = 0) {
    tablerows::insert(dm.connection(), QStringLiteral("person"),
                      {{QStringLiteral("Id"), QString::fromUtf8(p.id)},
                       {QStringLiteral("PESEL"), QString::fromUtf8(p.pesel)},
                       {QStringLiteral("Imie"), QString::fromUtf8(p.imie)},
                       {QStringLiteral("Nazwisko"), QString::fromUtf8(p.nazwisko)},
                       {QStringLiteral("S"), s},
                       {QStringLiteral("W"), w},
                       {QStringLiteral("M"), m}});
  }

  void addResult(const char* table, const char* id, int nr, const QString& date = QStringLiteral("2005-03-07")) {
    tablerows::insert(
        dm.connection(), QLatin1String(table),
        {{QStringLiteral("Id"), QString::fromUtf8(id)}, {QStringLiteral("Nr"), nr}, {QStringLiteral("DataBad"), date}});
  }

  // Rows of a table in the database, whatever the filter and the master say.
  int countRows(const char* table, const char* id = nullptr) {
    if (id == nullptr)
      return dm.connection().selectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    return dm.connection()
        .selectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = ?").arg(QLatin1String(table)),
                     {QString::fromUtf8(id)})
        .toInt();
  }

  // Another program changes the database under the table objects.
  void elsewhere(const QString& sql) {
    const QString name = QStringLiteral("elsewhere");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(path);
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
  }

  // The person model and the three result models following its current row,
  // as the database window has them; made when first asked for.
  TableGridModel& persons() { return grids().persons; }
  TableGridModel& audimo() { return grids().audimo; }
  TableGridModel& visimo() { return grids().visimo; }
  TableGridModel& fonimo() { return grids().fonimo; }

  tablerows::WindowModels& grids() {
    if (!grids_) grids_ = std::make_unique<tablerows::WindowModels>(dm.connection());
    return *grids_;
  }

  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  TDM dm{path};
  std::unique_ptr<tablerows::WindowModels> grids_;  // after the data module: goes first
};
