/*
 * Sends the program's message boxes to one replaceable Dialogs object. The helpers find the
 * caption for a box's kind and pass it with the text to `current`, which is never null: it points
 * to a silent object until setDialogs installs another. The installed object is not owned, so it
 * must live until it is replaced.
 */
#include "shell/Dialogs.h"

#include "catalogue/Catalogue.h"

namespace {

class SilentDialogs final : public Dialogs {
 public:
  BoxAnswer showBox(BoxKind kind, const QString&, const QString&, BoxAnswer) override {
    // A question is answered No, so code without a real dialog does not go ahead with what it
    // asked about.
    return kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Ok;
  }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
};

SilentDialogs silent;
Dialogs* current = &silent;

QString captionFor(BoxKind kind) {
  using catalogue::Message;
  switch (kind) {
    case BoxKind::Error:
    case BoxKind::ErrorNoIcon:
      return catalogue::message(Message::ErrorCaption);
    case BoxKind::Warning:
      return catalogue::message(Message::WarningCaption);
    case BoxKind::Information:
    case BoxKind::Summary:
      return catalogue::message(Message::InformationCaption);
    case BoxKind::Question:
      return catalogue::message(Message::QuestionCaption);
  }
  return {};
}

BoxAnswer show(BoxKind kind, const QString& text, BoxAnswer defaultAnswer = BoxAnswer::Ok) {
  return current->showBox(kind, captionFor(kind), text, defaultAnswer);
}

}  // namespace

Dialogs& dialogs() { return *current; }

Dialogs* setDialogs(Dialogs* d) {
  // The silent object is reported as nullptr, so the answer can be handed back to setDialogs to
  // restore the former state.
  Dialogs* previous = current == &silent ? nullptr : current;
  current = d != nullptr ? d : &silent;
  return previous;
}

void showError(const QString& text) { show(BoxKind::Error, text); }
void showErrorNoIcon(const QString& text) { show(BoxKind::ErrorNoIcon, text); }
void showWarning(const QString& text) { show(BoxKind::Warning, text); }
void showInformation(const QString& text) { show(BoxKind::Information, text); }
void showSummary(const QString& text) { show(BoxKind::Summary, text); }
bool askQuestion(const QString& text, BoxAnswer defaultAnswer) {
  // Any default but No becomes Yes, so Ok is never passed as a question's default.
  return show(BoxKind::Question, text, defaultAnswer == BoxAnswer::No ? BoxAnswer::No : BoxAnswer::Yes) ==
         BoxAnswer::Yes;
}
bool askDeleteQuestion(const QString& text) { return askQuestion(text, BoxAnswer::No); }
BoxAnswer showBoxOfKind(BoxKind kind, const QString& text) {
  return show(kind, text, kind == BoxKind::Question ? BoxAnswer::Yes : BoxAnswer::Ok);
}

void showStandardError(const QString& text) {
  // Calls showBox directly because show() would take the caption from the catalogue.
  current->showBox(BoxKind::Error, QStringLiteral("Orbanta"), text, BoxAnswer::Ok);
}
