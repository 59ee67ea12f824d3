#pragma once

#include <QLabel>

// A one-line label for a text that may be longer than its place, such as a
// folder's path: what does not fit goes from the middle, so both the start
// and the end (the folder's own name) stay in sight; the whole text is the
// tool tip and the accessible name. Where the label lets mouse events pass
// to its parent, it still answers the tool tip asked over its place.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void elide();

  QString full_;
};
