#pragma once

#include <QColor>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// One report page: A4 portrait in millimetres with texts at fixed positions
// and one picture. A plain value, so a preview can keep the page it was
// opened with while the form is filled anew.
namespace reports {

enum class TextStyle : unsigned { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };
Q_DECLARE_FLAGS(TextStyles, TextStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TextStyles)

// The family every report text is set in. Where Arial is missing the
// metric-compatible Liberation Sans (or Arimo) stands in.
QStringList reportFontFamilies();

struct ReportText {
  QString name;     // unique on its page
  QPointF topLeft;  // left and top edge of the text, mm from the paper's corner
  qreal pointSize = 12;
  TextStyles style;
  QColor color = Qt::black;
  QString text;
};

struct ReportPicture {
  QRectF rect;     // mm; the image is stretched to fill it
  QString source;  // an SVG or bitmap file or resource path
};

class ReportPage {
 public:
  static QSizeF paperSize() { return {210.0, 297.0}; }  // A4 portrait, mm
  static QMarginsF margins() { return {10.0, 10.0, 10.0, 10.0}; }

  // Adds a text; the name must not be on the page yet.
  void add(const ReportText& text);
  void setPicture(const ReportPicture& picture) { picture_ = picture; }

  const QList<ReportText>& texts() const { return texts_; }
  const ReportPicture& picture() const { return picture_; }

  bool contains(const QString& name) const { return index_.contains(name); }
  // The named text; the name must be on the page.
  const ReportText& item(const QString& name) const;
  QString text(const QString& name) const { return item(name).text; }
  QColor color(const QString& name) const { return item(name).color; }

  void setText(const QString& name, const QString& text);
  void setColor(const QString& name, const QColor& color);

 private:
  ReportText& mutableItem(const QString& name);

  QList<ReportText> texts_;
  QHash<QString, qsizetype> index_;
  ReportPicture picture_;
};

}  // namespace reports
