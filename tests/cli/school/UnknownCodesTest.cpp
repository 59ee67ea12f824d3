// A kind of school or province given by a letter no table holds is a wrong
// call, as an unknown name is: never a table of nobody.

#include <QFile>

#include "core/school/SchoolFixture.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"

namespace {

// Each test gets its own environment and its own filled database, because GoogleTest builds a new
// fixture object per test and calls SetUp before the body.
class UnknownCodes : public ::testing::Test {
 protected:
  void SetUp() override { writeSchoolFixture(db); }

  CliRun run(const QString& command, const QStringList& args) {
    // The database option goes in right after the command, so run("stats", ...) starts as: stats
    // --database <db> --by szkola, with the option under test last.
    return runCli(QStringList{command, QStringLiteral("--database"), db} + args);
  }
  // The extra arguments each command needs to run.
  QStringList needs(const QString& command) const {
    if (command == QLatin1String("stats")) return {QStringLiteral("--by"), QStringLiteral("szkola")};
    if (command == QLatin1String("reports")) return {QStringLiteral("--output"), pdf};
    return {};
  }

  // Must stay above db and pdf: members are initialised in declaration order, and both paths are
  // built from env.root().
  TestEnvironment env;
  QString db = env.root() + QStringLiteral("/orbanta.sqlite");
  QString pdf = env.root() + QStringLiteral("/raporty.pdf");
};

const char* const kCommands[] = {"referrals", "stats", "reports"};

}  // namespace

TEST_F(UnknownCodes, AreRefusedWithExitTwoAndAMessage) {
  const struct {
    const char* option;
    // UTF-16 literals keep "Ś" intact whatever the narrow character set of the compiler; fromUtf16
    // reads up to the terminating zero.
    const char16_t* value;
  } cases[] = {
      {"--wojewodztwo", u"X"}, {"--wojewodztwo", u"x"}, {"--wojewodztwo", u"Ś"}, {"--wojewodztwo", u"1"},
      {"--szkola", u"Q"},      {"--szkola", u"q"},      {"--szkola", u"A"},      {"--szkola", u"uniwersytet"},
  };
  for (const char* command : kCommands) {
    for (const auto& c : cases) {
      const QString value = QString::fromUtf16(c.value);
      SCOPED_TRACE(std::string(command) + " " + c.option + " " + value.toStdString());
      const CliRun r =
          run(QLatin1String(command), needs(QLatin1String(command)) + QStringList{QLatin1String(c.option), value});
      EXPECT_EQ(r.status, 2) << r.err.toStdString();
      EXPECT_TRUE(r.out.isEmpty());
      EXPECT_TRUE(r.err.contains(value)) << r.err.toStdString();
      // Asked after every command, not only reports, so a refused call may not leave a file behind
      // for a later case either.
      EXPECT_FALSE(QFile::exists(pdf));
    }
  }
}

TEST_F(UnknownCodes, KnownCodesAndNamesStillChoose) {
  const struct {
    QStringList args;
    // Looked for only in the output of referrals; stats and reports use just the args of the case.
    const char* referred;  // an Id the referrals list
  } cases[] = {
      {{QStringLiteral("--wojewodztwo"), QStringLiteral("k")}, "BB02"},
      {{QStringLiteral("--wojewodztwo"), QStringLiteral("śląskie")}, "CC03"},
      {{QStringLiteral("--szkola"), QStringLiteral("G")}, "CC03"},
      {{QStringLiteral("--szkola"), QStringLiteral("szkoła podstawowa")}, "AA01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    for (const char* command : kCommands) {
      SCOPED_TRACE(command);
      const QString name = QLatin1String(command);
      const CliRun r = run(name, needs(name) + c.args);
      if (name == QLatin1String("reports")) {
        // 1 when a chosen child's page cannot be filled (CC03's hearing); the others are written.
        EXPECT_NE(r.status, 2) << r.err.toStdString();
        // A successful remove proves that the file was written, and it clears the path so that the
        // next case cannot pass on a leftover.
        EXPECT_TRUE(QFile::remove(pdf));
        continue;
      }
      EXPECT_EQ(r.status, 0) << r.err.toStdString();
      if (name == QLatin1String("referrals")) {
        EXPECT_TRUE(r.out.contains(c.referred)) << r.out.toStdString();
      } else {
        // The leading line break ties the match to the start of a row, so the word inside another
        // field would not count.
        EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("\r\nRazem,"))) << r.out.toStdString();
      }
    }
  }
}
