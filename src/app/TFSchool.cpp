/*
 * Turns a set of filters into one choice of children and runs reports, referrals, statistics and
 * parents' letters on it. begin() takes over the selection and search the window is opened with;
 * choice() then reads all filters afresh for each action. Reports go through startWork(), which
 * runs a job on another thread and comes back to this one to show the outcome, and statistics are
 * counted by their own window before it is opened. Referrals and letters are read directly on this
 * thread with db_. While a report or statistics run lasts, setWorking() keeps the four action
 * buttons disabled, so the runs do not overlap.
 */
#include "TFSchool.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "DateField.h"
#include "PagesPreviewDialog.h"
#include "ReportPreviewDialog.h"
#include "ScreenFit.h"
#include "TFLetterSettings.h"
#include "TFReferrals.h"
#include "TFStatistics.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "reports/Vocabulary.h"
#include "school/BatchReports.h"
#include "school/ChoiceFileName.h"
#include "school/LetterRecords.h"
#include "school/Letters.h"
#include "school/PageStore.h"
#include "school/StoredPages.h"
#include "shell/Dialogs.h"
#include "tasks/BackgroundWork.h"

namespace {

// Builds a combo of one-letter codes by asking `word` about each letter from A to Z; a letter
// without a word gets no entry. The code is kept as the entry's data, which choice() reads, so the
// shown words can change freely. The first entry, `any`, carries an empty code.
QComboBox* codeCombo(const QString& name, const QString& any, std::optional<QString> (*word)(QChar), QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->addItem(any, QString());
  for (char16_t c = u'A'; c <= u'Z'; ++c)
    if (const std::optional<QString> w = word(QChar(c))) combo->addItem(*w, QString(QChar(c)));
  return combo;
}

QCheckBox* check(const QString& name, const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

}  // namespace

// Builds the window from top to bottom and sets the three functions through which its actions open
// other windows. The choice fields exist after this, but the two check boxes for selection and
// search have no text until begin() is called.
TFSchool::TFSchool(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName(QStringLiteral("TFSchool"));
  setWindowTitle(QStringLiteral("Praca ze szkołą"));

  QGroupBox* who = buildChoiceGroup();
  QGroupBox* what = buildSystemsGroup();
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("Progress"));
  Progress->setValue(0);

  QLayout* buttons = buildButtons();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(who);
  layout->addWidget(what);
  layout->addWidget(Progress);
  layout->addLayout(buttons);

  // Also handed to the referrals window by ReferralsBtnClick(), so it can run while that window is
  // the active modal one.
  previewer_ = [this](const QList<reports::ReportPage>& pages, const QString& title) {
    // The preview belongs to the window on top (the referrals list shows its
    // own from there): a modal window blocks every window but its own.
    QWidget* top = QApplication::activeModalWidget();
    previewPages(pages, title, top != nullptr ? top : this)->setDatabaseInUse(db_.path());
  };
  pagesPreviewer_ = [this](std::shared_ptr<const school::PageStore> store, const QString& title) {
    QWidget* top = QApplication::activeModalWidget();
    PagesPreviewDialog* preview = previewStoredPages(std::move(store), title, top != nullptr ? top : this);
    preview->setDatabaseInUse(db_.path());
    // One school's reports saved do not overwrite another's.
    preview->setFileName(school::choiceFileName(title, choice()));
  };
  // exec() returns when the window is closed. The callers rely on this: ReferralsBtnClick() opens
  // a window that lives on its stack, and StatsBtnClick() deletes its window right after the call.
  opener_ = [](QDialog& window) { window.exec(); };
  // The height comes from the size hint, so this has to follow the filling of the layout.
  resize(screenfit::fittedSize(this, {560, sizeHint().height()}));
}

// The task goes with the window: it is stopped and waited for.
TFSchool::~TFSchool() = default;

// Builds the filters that choice() reads. The date fields start disabled and follow their check
// boxes, so a date that is not in use cannot be edited.
QGroupBox* TFSchool::buildChoiceGroup() {
  auto* who = new QGroupBox(QStringLiteral("Wybór dzieci"), this);
  SelectionCheck = check(QStringLiteral("SelectionCheck"), QString(), who);
  SearchCheck = check(QStringLiteral("SearchCheck"), QString(), who);
  SzkolaCombo = codeCombo(QStringLiteral("SzkolaCombo"), QStringLiteral("(każda)"), reports::schoolKindName, who);
  SzkolaNrEdit = new QLineEdit(who);
  SzkolaNrEdit->setObjectName(QStringLiteral("SzkolaNrEdit"));
  // At most six digits, so toInt() in choice() cannot overflow. The field may still be empty,
  // which choice() treats as no number given.
  SzkolaNrEdit->setValidator(new QIntValidator(0, 999999, SzkolaNrEdit));
  SzkolaNrEdit->setMaximumWidth(80);
  KodEdit = new QLineEdit(who);
  KodEdit->setObjectName(QStringLiteral("KodEdit"));
  KodEdit->setMaximumWidth(80);
  WojewodztwoCombo =
      codeCombo(QStringLiteral("WojewodztwoCombo"), QStringLiteral("(każde)"), reports::provinceName, who);
  const auto dateEdit = [who](const QString& name) {
    auto* d = new DateField(QDate::currentDate(), who);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setEnabled(false);
    return d;
  };
  OdCheck = check(QStringLiteral("OdCheck"), QStringLiteral("od"), who);
  OdDate = dateEdit(QStringLiteral("OdDate"));
  DoCheck = check(QStringLiteral("DoCheck"), QStringLiteral("do"), who);
  DoDate = dateEdit(QStringLiteral("DoDate"));
  // The signal carries the new state, so ticking the box unlocks its date and clearing it locks
  // the date again. The date itself is kept meanwhile.
  connect(OdCheck, &QCheckBox::toggled, OdDate, &QWidget::setEnabled);
  connect(DoCheck, &QCheckBox::toggled, DoDate, &QWidget::setEnabled);

  // Each field is read out by its own label, not by the group's title.
  auto* nrLabel = new QLabel(QStringLiteral("nr"), who);
  nrLabel->setBuddy(SzkolaNrEdit);
  auto* kodLabel = new QLabel(QStringLiteral("kod"), who);
  kodLabel->setBuddy(KodEdit);
  SzkolaCombo->setAccessibleName(QStringLiteral("Szkoła"));
  OdDate->setAccessibleName(QStringLiteral("Data badania od"));
  DoDate->setAccessibleName(QStringLiteral("Data badania do"));
  auto* schoolRow = new QHBoxLayout;
  schoolRow->addWidget(SzkolaCombo, 1);
  schoolRow->addWidget(nrLabel);
  schoolRow->addWidget(SzkolaNrEdit);
  schoolRow->addWidget(kodLabel);
  schoolRow->addWidget(KodEdit);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(OdCheck);
  dateRow->addWidget(OdDate);
  dateRow->addWidget(DoCheck);
  dateRow->addWidget(DoDate);
  dateRow->addStretch(1);
  auto* form = new QFormLayout(who);
  form->addRow(SelectionCheck);
  form->addRow(SearchCheck);
  form->addRow(QStringLiteral("Szkoła:"), schoolRow);
  form->addRow(QStringLiteral("Województwo:"), WojewodztwoCombo);
  form->addRow(QStringLiteral("Data badania:"), dateRow);

  return who;
}

// Builds the choice of examinations. All three are ticked at first, so the reports cover every
// system until one is cleared; ReportsBtnClick() refuses to start with none ticked.
QGroupBox* TFSchool::buildSystemsGroup() {
  auto* what = new QGroupBox(QStringLiteral("Badania"), this);
  AudimoCheck = check(QStringLiteral("AudimoCheck"), QStringLiteral("słuch (Audimo)"), what);
  VisimoCheck = check(QStringLiteral("VisimoCheck"), QStringLiteral("wzrok (Visimo)"), what);
  FonimoCheck = check(QStringLiteral("FonimoCheck"), QStringLiteral("mowa (Fonimo)"), what);
  for (QCheckBox* b : {AudimoCheck, VisimoCheck, FonimoCheck}) b->setChecked(true);
  AllResultsCheck =
      check(QStringLiteral("AllResultsCheck"), QStringLiteral("wszystkie wyniki (nie tylko ostatni)"), what);
  auto* systems = new QVBoxLayout(what);
  auto* systemRow = new QHBoxLayout;
  for (QCheckBox* b : {AudimoCheck, VisimoCheck, FonimoCheck}) systemRow->addWidget(b);
  systemRow->addStretch(1);
  systems->addLayout(systemRow);
  systems->addWidget(AllResultsCheck);

  return what;
}

QLayout* TFSchool::buildButtons() {
  const auto button = [this](const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Without this Enter pressed in one of the filter fields could start an action, since a
    // dialog's push buttons are auto-default.
    b->setAutoDefault(false);
    return b;
  };
  ReportsBtn = button(QStringLiteral("ReportsBtn"), QStringLiteral("Raporty..."));
  ReferralsBtn = button(QStringLiteral("ReferralsBtn"), QStringLiteral("Do skierowania..."));
  StatsBtn = button(QStringLiteral("StatsBtn"), QStringLiteral("Statystyka..."));
  LettersBtn = button(QStringLiteral("LettersBtn"), QStringLiteral("Listy do rodziców..."));
  LetterSettingsBtn = button(QStringLiteral("LetterSettingsBtn"), QStringLiteral("Ustawienia listów..."));
  CloseBtn = button(QStringLiteral("CloseBtn"), QStringLiteral("Zamknij"));
  QFont bold = CloseBtn->font();
  bold.setBold(true);
  CloseBtn->setFont(bold);
  auto* row = new QHBoxLayout;
  for (QPushButton* b : {ReportsBtn, ReferralsBtn, StatsBtn}) row->addWidget(b);
  row->addStretch(1);
  row->addWidget(CloseBtn);
  // The letters on a row of their own, so the window keeps its width.
  auto* letters = new QHBoxLayout;
  letters->addWidget(LettersBtn);
  letters->addWidget(LetterSettingsBtn);
  letters->addStretch(1);
  auto* buttons = new QVBoxLayout;
  buttons->addLayout(row);
  buttons->addLayout(letters);

  connect(ReportsBtn, &QPushButton::clicked, this, &TFSchool::ReportsBtnClick);
  connect(ReferralsBtn, &QPushButton::clicked, this, &TFSchool::ReferralsBtnClick);
  connect(StatsBtn, &QPushButton::clicked, this, &TFSchool::StatsBtnClick);
  connect(LettersBtn, &QPushButton::clicked, this, &TFSchool::LettersBtnClick);
  connect(LetterSettingsBtn, &QPushButton::clicked, this, &TFSchool::LetterSettingsBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);

  return buttons;
}

// Prepares the window for a showing with the table's selected children and the search in force.
// Call it before the window is shown. School, province, dates and examinations are not touched and
// keep what was last set.
void TFSchool::begin(const Start& start) {
  start_ = start;
  const qsizetype n = start.selectedIds.size();
  SelectionCheck->setText(QStringLiteral("tylko dzieci zaznaczone w tabeli (%1)").arg(n));
  SelectionCheck->setEnabled(n > 0);
  // A single selected row is offered but not taken as a choice: with n = 0 the box is disabled,
  // with n = 1 it can be ticked, with n = 5 it is ticked already.
  SelectionCheck->setChecked(n > 1);
  QStringList search;
  // Lists just the search fields that are filled. With none, the box is disabled and says so; with
  // a PESEL and a surname both stand in its text, separated by a comma.
  if (!start.pesel.trimmed().isEmpty()) search << QStringLiteral("PESEL ") + start.pesel.trimmed();
  if (!start.imie.isEmpty()) search << QStringLiteral("imię ") + start.imie;
  if (!start.nazwisko.isEmpty()) search << QStringLiteral("nazwisko ") + start.nazwisko;
  SearchCheck->setText(search.isEmpty() ? QStringLiteral("według wyszukiwania (brak)")
                                        : QStringLiteral("według wyszukiwania: ") + search.join(QStringLiteral(", ")));
  SearchCheck->setEnabled(!search.isEmpty());
  SearchCheck->setChecked(!search.isEmpty());
  Progress->setValue(0);
}

// Reads the filters into a new Choice; fields that are not in use keep the value a new Choice has.
// Call it on the window's thread, since it reads the widgets.
school::Choice TFSchool::choice() const {
  school::Choice c;
  if (SelectionCheck->isChecked() && SelectionCheck->isEnabled()) {
    // Set apart from the list of ids, so a choice by selection can be told from one without it.
    c.bySelection = true;
    c.ids = start_.selectedIds;
  }
  if (SearchCheck->isChecked() && SearchCheck->isEnabled()) {
    c.pesel = start_.pesel;
    c.imie = start_.imie;
    c.nazwisko = start_.nazwisko;
  }
  c.szkola = SzkolaCombo->currentData().toString();
  // Set when something is typed, so 0 is a school number like the others and differs from an empty
  // field.
  if (!SzkolaNrEdit->text().isEmpty()) c.szkolaNr = SzkolaNrEdit->text().toInt();
  c.kod = KodEdit->text().trimmed();
  c.wojewodztwo = WojewodztwoCombo->currentData().toString();
  // The date field holds a date even when disabled, so the check box decides whether it counts.
  if (OdCheck->isChecked()) c.from = OdDate->date();
  if (DoCheck->isChecked()) c.to = DoDate->date();
  return c;
}

// Collects the report pages of the chosen children in the background and passes them to
// showReports(). The checks that can end it early come before startWork(), while the buttons are
// still enabled.
void TFSchool::ReportsBtnClick() {
  school::BatchOptions options;
  // Drops whatever a new BatchOptions holds, so that the list is exactly the ticked boxes.
  options.systems.clear();
  if (AudimoCheck->isChecked()) options.systems << school::System::Hearing;
  if (VisimoCheck->isChecked()) options.systems << school::System::Vision;
  if (FonimoCheck->isChecked()) options.systems << school::System::Speech;
  options.allResults = AllResultsCheck->isChecked();
  if (options.systems.isEmpty()) {
    showInformation(QStringLiteral("Zaznacz co najmniej jedno badanie."));
    return;
  }

  // The pages are read and filled off the window's thread, with a connection
  // of their own, into a store that keeps what each page is filled from.
  auto store = std::make_shared<school::PageStore>();
  QString error;
  if (!store->open(&error)) {
    showError(error);
    return;
  }
  // Shared like the store, because both functions below outlive this call. The job fills them on
  // its thread, and the second function reads them once the job has ended, so they need no lock.
  auto failures = std::make_shared<QList<school::BatchFailure>>();
  startWork(
      [store, failures, chosen = choice(), options](DbConnection& db, const tasks::WorkControl& control) {
        school::BatchHooks hooks;
        hooks.stopRequested = [&control] { return control.cancelRequested(); };
        // The bar moves in steps of half a per cent: a call per page would flood the window's queue.
        hooks.progress = [&control](int done, int total) {
          // With 1000 pages a step is 5 pages: page 4 gives 0 after 0 and is passed over, page 5
          // gives 1 after 0 and is reported. Up to 200 pages each one is reported. Testing done ==
          // total first reports the end and also keeps 0 of 0 from dividing by zero; the LL keeps
          // the product from overflowing an int.
          if (done == total || done * 200LL / total != (done - 1) * 200LL / total) control.progress(done, total);
        };
        school::collectBatch(db, chosen, options, *store, failures.get(), hooks);
      },
      [this, store, failures] { showReports(store, *failures); });
}

// Runs after a batch that was neither stopped nor failed as a whole. Pages and failures can come
// together: the preview of what could be filled opens first, then the warning lists the rest. The
// message about no results is for a batch with neither.
void TFSchool::showReports(const std::shared_ptr<school::PageStore>& store,
                           const QList<school::BatchFailure>& failures) {
  if (store->pageCount() == 0 && failures.isEmpty()) {
    showInformation(QStringLiteral("Wybrane dzieci nie mają wyników do wydrukowania."));
    return;
  }
  if (store->pageCount() > 0) pagesPreviewer_(store, QStringLiteral("Wyniki badań"));
  if (!failures.isEmpty()) {
    QStringList lines;
    for (const school::BatchFailure& f : failures) lines << school::failureText(f);
    showWarning(QStringLiteral("Tych wyników nie można było wydrukować (%1):\n\n").arg(failures.size()) +
                lines.join(QLatin1Char('\n')));
  }
}

// Runs `job` on another thread and `done` on success back in the window. The handlers are set
// before start(), so no report of the job is missed. Callers check nothing about a running task
// here: the disabled buttons keep a second one from replacing task_.
void TFSchool::startWork(Job job, std::function<void()> done) {
  setWorking(true);
  // Busy until the pages are counted.
  Progress->setRange(0, 0);
  task_ = std::make_unique<tasks::BackgroundWork<void>>();
  task_->onProgress([this](int filled, int total) {
    // The first report ends the busy state: a total of 40 gives the range 0 to 40. The maximum
    // goes first, so the value falls inside the range.
    Progress->setMaximum(total);
    Progress->setValue(filled);
  });
  task_->onFinished([this, done = std::move(done)] {
    // Empties task_ at once, so reject() and StatsBtnClick() see no work running, while the local
    // keeps the task alive for the questions below until this handler ends.
    const std::unique_ptr<tasks::BackgroundWork<void>> task = std::move(task_);
    setWorking(false);
    // A job that reported no steps leaves the range at 0 to 0, and the bar would go on moving as
    // busy.
    if (Progress->maximum() == 0) Progress->setRange(0, 1);
    // Asked before failed(), so work stopped by closing the window brings up no error message.
    if (task->cancelled()) {
      // Stopped by closing: nothing to show, the bar back at its start.
      Progress->setValue(0);
    } else if (task->failed()) {
      showStandardError(task->error());
    } else {
      done();
    }
    // Comes last, after done() and its message boxes have returned, and is sent for stopped and
    // failed work too.
    Q_EMIT workFinished();
  });
  // Read on a connection of its own, opened there for reading: a connection
  // belongs to the thread that made it.
  task_->start([path = db_.path(), job = std::move(job)](tasks::WorkControl& control) {
    // Made inside the job, so it is opened, used and closed on the same thread. The path was
    // copied beforehand, and db_ is not touched from here.
    DbConnection db(path, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
    job(db, control);
  });
}

// The close button, the window frame and Esc all end here, as QDialog's close event calls
// reject(). The task is asked to stop but stays in task_ until its finish handler has run, which
// enables the buttons for the next showing.
void TFSchool::reject() {
  // Closing stops the pages being read or filled; none is shown then.
  if (task_ != nullptr) task_->cancel();
  QDialog::reject();
}

// The close button is left out because closing is the way to stop a running job. The letter
// settings stay available as well.
void TFSchool::setWorking(bool working) {
  for (QPushButton* b : {ReportsBtn, ReferralsBtn, StatsBtn, LettersBtn}) b->setEnabled(!working);
}

// Reads the referrals before the window opens, so a database error shows its message and no empty
// list.
void TFSchool::ReferralsBtnClick() {
  TFReferrals window(db_.path(), this);
  try {
    window.setReferrals(school::findReferrals(db_, choice()));
  } catch (const DbError& e) {
    showStandardError(e.message());
    return;
  }
  // The list prints through this window's previewer, which puts the preview on top of the list
  // while the list is the active modal window.
  window.setPreviewer(previewer_);
  opener_(window);
}

// Opens a preview of one letter per referral and records those that are printed or saved.
void TFSchool::LettersBtnClick() {
  QList<school::Referral> referrals;
  try {
    referrals = school::findReferrals(db_, choice());
  } catch (const DbError& e) {
    showStandardError(e.message());
    return;
  }
  if (referrals.isEmpty()) {
    showInformation(QStringLiteral("Żadne z wybranych dzieci nie jest do skierowania."));
    return;
  }
  const QString title = QStringLiteral("Listy do rodziców");
  // The settings are read at each press, so a change made in the settings window shows in the next
  // preview.
  auto letters = std::make_unique<school::LetterPages>(std::move(referrals), settings::readLetterSettings());
  // Taken before the move below, which leaves `letters` null. The preview owns the pages from then
  // on, and the pointer is used just in the handler of that preview's own signal.
  const school::LetterPages* shown = letters.get();
  auto* preview = new PagesPreviewDialog(std::move(letters), title, this);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  // A letter printed or saved is recorded; one only previewed is not.
  connect(preview, &PagesPreviewDialog::pagesPutOut, this, [this, shown](const QList<int>& pages) {
    QList<school::Referral> out;
    out.reserve(pages.size());
    // A page number is the index of its referral, counted from 0: pages 0 and 2 record the first
    // and the third. The order of the letters must therefore stay that of the list.
    for (const int page : pages) out << shown->referrals().at(page);
    try {
      school::recordLetters(db_, out);
    } catch (const DbError& e) {
      // The letters are already out at this point, so the message says that they were printed or
      // saved and that noting them in the database failed.
      showStandardError(QStringLiteral("Listy wydrukowano lub zapisano, ale nie udało się ich odnotować w bazie "
                                       "danych.\n\n") +
                        e.message());
    }
  });
  preview->setDatabaseInUse(db_.path());
  preview->setFileName(school::choiceFileName(title, choice()));
  // Returns at once, unlike opener_. The preview lives on the heap and deletes itself on closing,
  // and the letters go with it.
  preview->show();
}

void TFSchool::LetterSettingsBtnClick() {
  TFLetterSettings window(this);
  opener_(window);
}

void TFSchool::StatsBtnClick() {
  // The window being counted for is kept in stats_ until its first answer, so a second call cannot
  // start another count or run beside a report job.
  if (task_ != nullptr || stats_ != nullptr) return;
  // Counted off the window's thread; the window opens once the counts are in.
  stats_ = new TFStatistics(db_.path(), choice(), this);
  setWorking(true);
  Progress->setRange(0, 0);  // no count of steps: a busy bar
  // Connected before refresh() is called, so the first answer cannot be missed. `counted` tells
  // whether there is anything to show; without it the window is dropped unopened and the bar goes
  // back to empty.
  connect(stats_, &TFStatistics::refreshed, this, [this](bool counted) {
    // Cleared first, so stats_ no longer marks a count as running while the window is open.
    TFStatistics* window = std::exchange(stats_, nullptr);
    // Later regroupings are the window's own.
    disconnect(window, &TFStatistics::refreshed, this, nullptr);
    Progress->setRange(0, 1);
    Progress->setValue(counted ? 1 : 0);
    setWorking(false);
    if (counted) opener_(*window);
    // Reached after the window was closed, or at once when the count failed. Deletion is deferred
    // because this handler runs inside a signal of that same window.
    window->deleteLater();
    Q_EMIT workFinished();
  });
  stats_->refresh();
}

// Shows the pages in a window that deletes itself on closing. The pointer is returned so the
// caller can set the database in use right away; it must not be kept beyond the closing.
ReportPreviewDialog* TFSchool::previewPages(const QList<reports::ReportPage>& pages, const QString& title,
                                            QWidget* parent) {
  auto* preview = new ReportPreviewDialog(pages, title, parent);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->show();
  return preview;
}

PagesPreviewDialog* TFSchool::previewStoredPages(std::shared_ptr<const school::PageStore> store, const QString& title,
                                                 QWidget* parent) {
  // The preview takes a share in the store, so the pages stay readable after the job and its
  // handlers have let go of theirs.
  auto* preview = new PagesPreviewDialog(std::make_unique<school::StoredPages>(std::move(store)), title, parent);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->show();
  return preview;
}
