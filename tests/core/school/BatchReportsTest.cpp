#include <gtest/gtest.h>

#include <QRegularExpression>

#include "../reports/ReportFixtures.h"
#include "SchoolFixture.h"
#include "db/Loading.h"
#include "db/TDM.h"
#include "reports/PagePainter.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"
#include "school/BatchReports.h"
#include "school/PageStore.h"
#include "school/StoredPages.h"
#include "support/TestEnvironment.h"

using school::System;

namespace {

class BatchReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has to be written before TDM opens it.
    writeSchoolFixture(path);
    dm = std::make_unique<TDM>(path);
  }

  // The page the database window's show button fills for one stored result.
  reports::ReportPage singlePage(const QString& id, System system, int nr) {
    switch (system) {
      case System::Hearing:
        return page<TAudimo, TAudimoRaport>(id, nr);
      case System::Vision:
        return page<TVisimo, TVisimoRaport>(id, nr);
      case System::Speech:
        break;
    }
    return page<TFonimo, TFonimoRaport>(id, nr);
  }
  template <class Record, class Form>
  reports::ReportPage page(const QString& id, int nr) {
    LoadedResult<Record> loaded = loadResult<Record>(dm->connection(), id, nr);
    EXPECT_TRUE(loaded.loaded()) << loaded.reason.toStdString();
    Form form;
    form.FillReport(&loaded.person, &loaded.result);
    return form.page();
  }

  // The order of these members matters: path is built from env, and dm is destroyed first, while
  // the environment with its file still exists.
  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  std::unique_ptr<TDM> dm;
};

// Names the stored result a page must show; singlePage takes the same three values.
struct Expected {
  const char* id;
  System system;
  int nr;
};

}  // namespace

TEST_F(BatchReportsTest, PagesComeChildByChildEachTheSingleReportsPage) {
  // Default options take the latest result of the three systems. With the flag true the older ones
  // come too, which here adds AA01's hearing result 1 and makes 8 pages of 7.
  const struct {
    const char* what;
    school::BatchOptions options;
    std::vector<Expected> pages;
  } cases[] = {
      {"latest of each system",
       {},
       {{"AA01", System::Hearing, 2},
        {"AA01", System::Vision, 1},
        {"AA01", System::Speech, 1},
        {"BB02", System::Hearing, 1},
        {"BB02", System::Vision, 1},
        {"CC03", System::Speech, 1},
        {"EE05", System::Vision, 1}}},
      {"every result",
       {{System::Hearing, System::Vision, System::Speech}, true},
       {{"AA01", System::Hearing, 1},
        {"AA01", System::Hearing, 2},
        {"AA01", System::Vision, 1},
        {"AA01", System::Speech, 1},
        {"BB02", System::Hearing, 1},
        {"BB02", System::Vision, 1},
        {"CC03", System::Speech, 1},
        {"EE05", System::Vision, 1}}},
      {"hearing only", {{System::Hearing}, false}, {{"AA01", System::Hearing, 2}, {"BB02", System::Hearing, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, int>> told;
    const school::Batch batch = school::buildBatch(dm->connection(), {}, c.options,
                                                   [&](int done, int total) { told.emplace_back(done, total); });
    // Ends the test on a wrong count, because the loop below indexes batch.pages by the expected
    // pages.
    ASSERT_EQ(batch.pages.size(), static_cast<qsizetype>(c.pages.size()));
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      SCOPED_TRACE(std::string(c.pages[i].id) + " page " + std::to_string(i + 1));
      expectSamePage(batch.pages[static_cast<qsizetype>(i)],
                     singlePage(QLatin1String(c.pages[i].id), c.pages[i].system, c.pages[i].nr));
    }
    // Child CC03's hearing result cannot be filled: it is listed, and the rest are there.
    ASSERT_EQ(batch.failures.size(), 1);
    const school::BatchFailure& f = batch.failures.front();
    EXPECT_EQ(f.id, QStringLiteral("CC03"));
    EXPECT_EQ(f.system, System::Hearing);
    EXPECT_EQ(f.nr, 1);
    EXPECT_TRUE(f.reason.contains(QStringLiteral("Kalib"))) << f.reason.toStdString();
    // The text shown to the user joins Id, name, system and number, and then the reason unchanged.
    EXPECT_EQ(school::failureText(f), QStringLiteral("CC03 (Celina O'Hara), słuch nr 1: ") + f.reason);
    // Progress for every result, the last one at the total.
    const int total = static_cast<int>(c.pages.size()) + 1;
    ASSERT_EQ(told.size(), static_cast<std::size_t>(total));
    EXPECT_EQ(told.back(), std::make_pair(total, total));
  }
}

TEST_F(BatchReportsTest, TheChoiceAndTheDatesNarrowThePages) {
  school::Choice choice;
  choice.to = QDate(2005, 3, 5);  // AA01's second hearing result is later: its first is the latest
  const school::Batch batch = school::buildBatch(dm->connection(), choice, {});
  // Three pages of AA01 and two of BB02. CC03 and EE05 were examined later, so CC03's failing
  // hearing result drops out as well and the failures are empty.
  ASSERT_EQ(batch.pages.size(), 5);
  expectSamePage(batch.pages[0], singlePage(QStringLiteral("AA01"), System::Hearing, 1));
  EXPECT_TRUE(batch.failures.isEmpty());

  // Starts from a fresh choice, or the end date above would still apply and leave out EE05.
  choice = {};
  choice.bySelection = true;
  choice.ids = QStringList{QStringLiteral("EE05"), QStringLiteral("DD04")};  // DD04 has no result
  const school::Batch selected = school::buildBatch(dm->connection(), choice, {});
  ASSERT_EQ(selected.pages.size(), 1);
  expectSamePage(selected.pages[0], singlePage(QStringLiteral("EE05"), System::Vision, 1));
}

TEST_F(BatchReportsTest, OnePdfWithAPagePerResultEachAsTheSingleReportPaints) {
  const school::Batch batch = school::buildBatch(dm->connection(), {}, {});
  int painted = 0;
  // The callback overwrites painted, so it ends as the number given last. The pattern used on the
  // PDF below refuses an "s" after "/Page", so that the "/Pages" tree node is not counted as a
  // page.
  const QByteArray pdf = reports::renderPdf(batch.pages, QStringLiteral("Wyniki badań"), [&](int n) { painted = n; });
  EXPECT_EQ(painted, 7);
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  // One page object per page.
  EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))), 7);
  // Each page as an image equals the single report's.
  const QImage first = reports::renderPage(batch.pages[0], 50);
  // Hearing result 2 is AA01's latest, the one default options put first.
  EXPECT_EQ(first, reports::renderPage(singlePage(QStringLiteral("AA01"), System::Hearing, 2), 50));
}

// Asked to stop, while the results are read or while their pages are
// filled, the collecting stops there and leaves no pages.
TEST_F(BatchReportsTest, CollectingStopsWhereAskedAndLeavesNoPages) {
  school::BatchOptions every;
  every.allResults = true;
  // 9 results: the stop is asked before each is read, then before each page is filled.
  for (const int askedBeforeStop : {0, 4, 9, 12}) {
    SCOPED_TRACE(askedBeforeStop);
    school::PageStore store(school::PageStore::Backing::Memory);
    QString error;
    ASSERT_TRUE(store.open(&error));
    QList<school::BatchFailure> failures;
    int asked = 0;
    int filled = 0;
    school::BatchHooks hooks;
    hooks.stopRequested = [&] { return asked++ >= askedBeforeStop; };
    hooks.progress = [&](int done, int) { filled = done; };
    EXPECT_FALSE(school::collectBatch(dm->connection(), {}, every, store, &failures, hooks));
    EXPECT_EQ(asked, askedBeforeStop + 1);
    EXPECT_EQ(filled, std::max(0, askedBeforeStop - 9));
    EXPECT_EQ(store.pageCount(), 0);
  }
}

// The pages kept in a temporary file are filled when asked for, the last
// few kept, each the page the batch fills at once.
TEST_F(BatchReportsTest, StoredPagesAreFilledWhenAskedFor) {
  auto store = std::make_shared<school::PageStore>();
  QString error;
  ASSERT_TRUE(store->open(&error)) << error.toStdString();
  QList<school::BatchFailure> failures;
  ASSERT_TRUE(school::collectBatch(dm->connection(), {}, {}, *store, &failures));
  EXPECT_EQ(failures.size(), 1);
  const school::Batch batch = school::buildBatch(dm->connection(), {}, {});
  ASSERT_EQ(store->pageCount(), batch.pages.size());
  school::StoredPages pages(store, 2);
  EXPECT_EQ(pages.filled(), 0);
  expectSamePage(pages.page(0), batch.pages[0]);
  expectSamePage(pages.page(0), batch.pages[0]);
  EXPECT_EQ(pages.filled(), 1);
  pages.page(1);
  pages.page(0);  // kept beside the last one
  EXPECT_EQ(pages.filled(), 2);
  pages.page(2);
  pages.page(3);
  pages.page(0);  // two others since: filled again
  EXPECT_EQ(pages.filled(), 5);
  for (int i = 0; i < pages.pageCount(); ++i) expectSamePage(pages.page(i), batch.pages[i]);
}
