#pragma once

#include <QColor>
#include <QFrame>

class QPainter;

// A raised panel used as a push button: three-pixel bevels, a single-line
// border, a white bold caption on a coloured face and a hand cursor.
// It shows a pressed look (both bevels lowered) or a released look (both
// raised); the window decides when, either for a whole action
// (click-driven) or while the mouse button is down (mouse-driven).
class PanelButton : public QFrame {
  Q_OBJECT

 public:
  explicit PanelButton(const QString& objectName, QWidget* parent = nullptr);

  void setCaption(const QString& caption);
  QString caption() const { return caption_; }
  void setFace(const QColor& face);
  QColor face() const { return face_; }

  void setPressedLook();
  void setReleasedLook();
  bool isPressedLook() const { return pressed_; }

  // Presses the button from code or the keyboard: mouse down, click, mouse up.
  void click();

  QSize sizeHint() const override;

 Q_SIGNALS:
  void mouseDown();
  void mouseUp();
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void drawBorder(QPainter& p) const;

  QString caption_;
  QColor face_;
  bool pressed_ = false;
  bool mouseInside_ = false;
};
