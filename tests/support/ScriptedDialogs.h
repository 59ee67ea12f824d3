#pragma once

#include <QList>
#include <QString>
#include <deque>
#include <functional>

#include "shell/Dialogs.h"

// A Dialogs implementation for tests: records every box and answers
// questions and file dialogs from a script the test sets up.
class ScriptedDialogs final : public Dialogs {
 public:
  struct Box {
    BoxKind kind;
    QString caption;
    QString text;
    // The button Enter would press: Ok, or Yes or No for a question.
    BoxAnswer defaultAnswer = BoxAnswer::Ok;
  };

  ScriptedDialogs();            // installs itself
  ~ScriptedDialogs() override;  // restores the previous dialogs
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  BoxAnswer showBox(BoxKind kind, const QString& caption, const QString& text, BoxAnswer defaultAnswer) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& suggested, const QString& filter) override;

  // Answers for the next questions, in order; an unscripted question fails the test.
  void answerNext(bool yes) { answers_.push_back(yes); }
  // Files for the next file dialogs, in order; "" cancels. Unscripted: cancel.
  void chooseNext(const QString& file) { files_.push_back(file); }
  // Files for the next save dialogs, in order; "" cancels. Unscripted: cancel.
  void saveNext(const QString& file) { saveFiles_.push_back(file); }

  const QList<Box>& boxes() const { return boxes_; }
  QStringList texts() const;
  void clear() { boxes_.clear(); }

  QString lastDialogTitle;
  QString lastDialogFolder;
  QString lastDialogFilter;
  // Called while a box is "open", so a test can look at the program meanwhile.
  std::function<void(const Box&)> onBox;

 private:
  QList<Box> boxes_;
  std::deque<bool> answers_;
  std::deque<QString> files_;
  std::deque<QString> saveFiles_;
  Dialogs* previous_ = nullptr;
};
