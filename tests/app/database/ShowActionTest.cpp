#include <QTest>
#include <functional>
#include <stdexcept>

#include "DataBaseFixture.h"
#include "PanelButton.h"
#include "ReportPresenter.h"

namespace {

// Records what each show action handed over, and can answer, throw or run
// another action while its "preview" is open.
class RecordingPresenter final : public ReportPresenter {
 public:
  bool presentAudimo(const TPerson& p, const TAudimo& r) override { return record(QStringLiteral("audimo"), p, r); }
  bool presentVisimo(const TPerson& p, const TVisimo& r) override { return record(QStringLiteral("visimo"), p, r); }
  bool presentFonimo(const TPerson& p, const TFonimo& r) override { return record(QStringLiteral("fonimo"), p, r); }

  // Values are copied at the moment of the call, because the records passed in are released once
  // the action ends.
  struct Shown {
    QString system;
    QString person;
    int s, w, m;
    int nr;
    QString date;
  };
  QList<Shown> shown;
  bool answer = true;
  bool fail = false;
  std::function<void()> whilePreviewOpen;

 private:
  // Records what it was handed once the "preview" closes: the records must
  // still be the ones handed over, whatever ran meanwhile.
  template <class Result>
  bool record(const QString& system, const TPerson& p, const Result& r) {
    if (fail) throw std::runtime_error("raport nie do wypełnienia");
    if (whilePreviewOpen) {
      auto inner = std::move(whilePreviewOpen);
      whilePreviewOpen = nullptr;
      inner();
    }
    shown << Shown{system, p.Imie + QLatin1Char(' ') + p.Nazwisko, p.S, p.W, p.M, r.Nr, r.DataBad};
    return answer;
  }
};

class ShowAction : public DataBaseFixture {
 protected:
  void SetUp() override {
    DataBaseFixture::SetUp();
    w->setReportPresenter(&presenter);
  }

  RecordingPresenter presenter;
};

TEST_F(ShowAction, HandsTheCurrentPersonAndTheSelectedResultOverAndReleasesThem) {
  clickRow(w->PersonGrid, 0);
  clickRow(w->AudimoGrid, 1);
  QTest::mouseClick(w->AudimoShowBtn, Qt::LeftButton);
  clickRow(w->AudimoGrid, 0);
  w->AudimoShowBtnClick();
  w->VisimoShowBtnClick();
  w->FonimoShowBtnClick();
  ASSERT_EQ(presenter.shown.size(), 4);
  const struct {
    const char* system;
    int s, w, m, nr;
    const char* date;
  } expected[] = {
      {"audimo", 2, 0, 0, 2, "2005-03-02"},
      {"audimo", 2, 0, 0, 1, "2005-03-01"},
      {"visimo", 0, 1, 0, 1, "2005-04-01"},
      {"fonimo", 0, 0, 1, 1, "2005-05-01"},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& got = presenter.shown[i];
    EXPECT_EQ(got.system, QLatin1String(expected[i].system));
    EXPECT_EQ(got.person, QStringLiteral("Łucja Śliwińska"));
    // Only the system's own counter is read.
    EXPECT_EQ(got.s, expected[i].s);
    EXPECT_EQ(got.w, expected[i].w);
    EXPECT_EQ(got.m, expected[i].m);
    EXPECT_EQ(got.nr, expected[i].nr);
    EXPECT_EQ(got.date, QLatin1String(expected[i].date));
  }
  EXPECT_TRUE(dialogs.boxes().isEmpty());
  EXPECT_FALSE(w->AudimoShowBtn->isPressedLook());
}

TEST_F(ShowAction, NoResultRowDoesNothing) {
  clickRow(w->PersonGrid, 3);
  w->AudimoShowBtnClick();
  w->VisimoShowBtnClick();
  w->FonimoShowBtnClick();
  EXPECT_TRUE(presenter.shown.isEmpty());
  EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// A row that cannot be read says why under the catalogue's words, whichever
// stage failed and however (a value of the wrong kind, a table gone).
TEST_F(ShowAction, ALoaderFailureSaysWhyWithoutIconAndReleasesTheRecords) {
  const struct {
    const char* name;
    const char* sql;
    const char* undo;      // puts the row right again for the next case
    bool otherConnection;  // another program, as a station would
    const char* reason;    // what the box says under the catalogue's text
  } cases[] = {
      {"result stage", "UPDATE visimo SET Nr = 'jeden'", "UPDATE visimo SET Nr = 1", false,
       "Pole Nr nie zawiera liczby całkowitej."},
      {"person stage", "UPDATE person SET SzkolaNr = 'dwa'", "UPDATE person SET SzkolaNr = 0", false,
       "Pole SzkolaNr nie zawiera liczby całkowitej."},
      {"table gone", "DROP TABLE visimo", nullptr, true, "visimo"},
  };
  clickRow(w->PersonGrid, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    if (c.otherConnection) {
      TDM other(dm->databasePath());
      other.connection().execute(QString::fromUtf8(c.sql));
    } else {
      dm->connection().execute(QString::fromUtf8(c.sql));
    }
    dm->connection().changed();
    w->VisimoShowBtnClick();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::ErrorNoIcon);
    EXPECT_EQ(dialogs.boxes()[0].caption, QStringLiteral("Błąd"));
    const QStringList parts = dialogs.boxes()[0].text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 2) << dialogs.boxes()[0].text.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("Błąd pobrania danych z bazy!"));
    EXPECT_TRUE(parts[1].contains(QString::fromUtf8(c.reason))) << parts[1].toStdString();
    EXPECT_TRUE(presenter.shown.isEmpty());
    if (c.undo != nullptr) {
      dm->connection().execute(QString::fromUtf8(c.undo));
      dm->connection().changed();
    }
  }
}

TEST_F(ShowAction, AReportThatCannotBeFilledIsSaid) {
  clickRow(w->PersonGrid, 1);
  presenter.answer = false;
  w->AudimoShowBtnClick();
  EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Błąd w czasie przygotowywania raportu!")});
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::ErrorNoIcon);
}

TEST_F(ShowAction, AFillStoppedByAnErrorIsSaidAndTheNextActionLoadsAfresh) {
  clickRow(w->PersonGrid, 0);
  presenter.fail = true;
  w->FonimoShowBtnClick();
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes()[0].text, QStringLiteral("raport nie do wypełnienia"));
  EXPECT_TRUE(presenter.shown.isEmpty());
  presenter.fail = false;
  w->FonimoShowBtnClick();
  ASSERT_EQ(presenter.shown.size(), 1);
  EXPECT_EQ(presenter.shown[0].system, QStringLiteral("fonimo"));
  EXPECT_EQ(presenter.shown[0].date, QStringLiteral("2005-05-01"));
}

// An action run while another's preview waits loads records of its own: the
// waiting preview still holds the records it was handed.
TEST_F(ShowAction, AShowActionRunWhileAPreviewIsOpenLeavesTheWaitingOnesRecords) {
  clickRow(w->PersonGrid, 0);
  clickRow(w->AudimoGrid, 0);
  presenter.whilePreviewOpen = [this] {
    clickRow(w->AudimoGrid, 1);
    w->AudimoShowBtnClick();  // the same system again, another result, inside the wait
    clickRow(w->PersonGrid, 1);
    w->AudimoShowBtnClick();  // and another person
    w->VisimoShowBtnClick();  // nothing for that person: no action
  };
  w->AudimoShowBtnClick();
  ASSERT_EQ(presenter.shown.size(), 3);
  EXPECT_EQ(presenter.shown[0].nr, 2);
  EXPECT_EQ(presenter.shown[1].person, QStringLiteral("łukasz ŚLIWIŃSKI"));
  EXPECT_EQ(presenter.shown[1].date, QStringLiteral("2005-03-11"));
  EXPECT_EQ(presenter.shown[2].system, QStringLiteral("audimo"));
  EXPECT_EQ(presenter.shown[2].person, QStringLiteral("Łucja Śliwińska"));
  EXPECT_EQ(presenter.shown[2].nr, 1);
  EXPECT_EQ(presenter.shown[2].date, QStringLiteral("2005-03-01"));
  EXPECT_EQ(presenter.shown[2].s, 2);
}

TEST_F(ShowAction, TheRowsReadAreLeftUnchanged) {
  clickRow(w->PersonGrid, 0);
  w->AudimoShowBtnClick();
  clickRow(w->PersonGrid, 1);
  clickRow(w->PersonGrid, 0);
  EXPECT_EQ(column(w->PersonGrid, 2).first(), QStringLiteral("Łucja"));
  // The person handed over for Audimo had W at 0, although the table holds 1. Such changes belong
  // to the loaded copy and must not reach the table, where S is still 2.
  EXPECT_EQ(dm->connection().selectValue(QStringLiteral("SELECT S FROM person WHERE Id = 'AA85010112345'")).toInt(), 2);
}

TEST_F(ShowAction, WithoutAPresenterTheActionEndsAfterLoading) {
  w->setReportPresenter(nullptr);
  clickRow(w->PersonGrid, 0);
  w->AudimoShowBtnClick();
  EXPECT_TRUE(presenter.shown.isEmpty());
  EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// Another program deletes what the window shows; pressing the show button
// says the rows cannot be read and the grids drop them.
TEST_F(ShowAction, RowsDeletedElsewhereAreSaidAndLeaveTheGrids) {
  const QString A = QStringLiteral("AA85010112345"), B = QStringLiteral("BB85020254321"),
                C = QStringLiteral("CC90030311111"), D = QStringLiteral("DD91040422222");
  const struct {
    const char* name;
    QStringList deletes;
    const char* gone;                             // the table whose current row the loader misses
    QStringList hearingBefore, persons, hearing;  // what the grids list before and after
  } cases[] = {
      {"the result alone",
       {QStringLiteral("DELETE FROM audimo WHERE Id = 'AA85010112345' AND Nr = 1")},
       "audimo",
       {A, A},
       {A, B, C, D},
       {A}},
      {"the person with every result",
       {QStringLiteral("DELETE FROM audimo WHERE Id = 'AA85010112345'"),
        QStringLiteral("DELETE FROM visimo WHERE Id = 'AA85010112345'"),
        QStringLiteral("DELETE FROM fonimo WHERE Id = 'AA85010112345'"),
        QStringLiteral("DELETE FROM person WHERE Id = 'AA85010112345'")},
       "person",
       {A},
       {B, C, D},
       {B}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    clickRow(w->PersonGrid, 0);
    clickRow(w->AudimoGrid, 0);
    {
      TDM other(dm->databasePath());
      for (const QString& sql : c.deletes) other.connection().execute(sql);
    }
    ASSERT_EQ(column(w->AudimoGrid), c.hearingBefore);  // the window has not looked since
    QTest::mouseClick(w->AudimoShowBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::ErrorNoIcon);
    const QStringList parts = dialogs.boxes()[0].text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(parts.size(), 2) << dialogs.boxes()[0].text.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("Błąd pobrania danych z bazy!"));
    EXPECT_TRUE(parts[1].contains(QLatin1String(c.gone))) << parts[1].toStdString();
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_EQ(column(w->PersonGrid), c.persons);
    EXPECT_EQ(column(w->AudimoGrid), c.hearing);
  }
}

}  // namespace
