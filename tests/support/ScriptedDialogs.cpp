/*
 * Stands in for the program's dialogs while the object lives: what was asked is recorded, then
 * answered from the front of a queue the test fills beforehand.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::ScriptedDialogs() { previous_ = setDialogs(this); }

// Nested instances must end in reverse order, or this puts back one already destroyed.
ScriptedDialogs::~ScriptedDialogs() { setDialogs(previous_); }

BoxAnswer ScriptedDialogs::showBox(BoxKind kind, const QString& caption, const QString& text, BoxAnswer defaultAnswer) {
  boxes_.append({kind, caption, text, defaultAnswer});
  // Runs before an answer is taken, so the callback may still script this very question.
  if (onBox) onBox(boxes_.last());
  // Other kinds use up no scripted answer.
  if (kind != BoxKind::Question) return BoxAnswer::Ok;
  if (answers_.empty()) {
    ADD_FAILURE() << "unscripted question: " << text.toStdString();
    return BoxAnswer::No;
  }
  const bool yes = answers_.front();
  answers_.pop_front();
  return yes ? BoxAnswer::Yes : BoxAnswer::No;
}

QString ScriptedDialogs::openFile(const QString& title, const QString& folder, const QString& filter) {
  lastDialogTitle = title;
  lastDialogFolder = folder;
  lastDialogFilter = filter;
  if (files_.empty()) return {};
  QString f = files_.front();
  files_.pop_front();
  return f;
}

QString ScriptedDialogs::saveFile(const QString& title, const QString& suggested, const QString& filter) {
  lastDialogTitle = title;
  // Shares the field with openFile(), but holds the suggested name here.
  lastDialogFolder = suggested;
  lastDialogFilter = filter;
  if (saveFiles_.empty()) return {};
  QString f = saveFiles_.front();
  saveFiles_.pop_front();
  return f;
}

QStringList ScriptedDialogs::texts() const {
  QStringList out;
  for (const Box& b : boxes_) out << b.text;
  return out;
}
