#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "TFSchool.h"
#include "core/school/SchoolFixture.h"
#include "db/DbConnection.h"
#include "support/TestEnvironment.h"

namespace {

// The widest a date of the window's format can be written in the font.
int widestDate(const QFontMetrics& fm) {
  int digit = 0;
  for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
  return 8 * digit + 2 * fm.horizontalAdvance(QLatin1Char('-'));
}

// The date fields show a whole date under each style, whose frames and
// buttons take room of their own.
TEST(SchoolLook, DateFieldsShowTheWholeDateUnderEachStyle) {
  TestEnvironment env;
  const QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  writeSchoolFixture(path);
  DbConnection db(path, DbConnection::kDefaultBusyTimeoutMs);
  const QString before = QApplication::style()->name();
  for (const char* style : {"Windows", "Fusion"}) {
    QApplication::setStyle(QStyleFactory::create(QLatin1String(style)));
    TFSchool w(db);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (QDateEdit* d : {w.OdDate, w.DoDate}) {
      const auto* edit = d->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      // A line edit keeps two pixels each side and one for the cursor.
      EXPECT_GE(edit->width() - 5, widestDate(edit->fontMetrics())) << style << " " << d->objectName().toStdString();
    }
  }
  QApplication::setStyle(QStyleFactory::create(before));
}

}  // namespace
