/*
 * Keeps the texts of a page in a list, in the order they were added, with a hash from name to list
 * position beside it. Reads and writes by name go through the hash. Texts are only appended, so a
 * stored position stays valid. Adding a known name or asking for an unknown one throws
 * std::logic_error.
 */
#include "reports/ReportPage.h"

#include <stdexcept>

#include "reports/BundledFonts.h"

namespace reports {

QStringList reportFontFamilies() {
  const QStringList families{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
  loadBundledFontsIfMissing(families);
  return families;
}

void ReportPage::add(const ReportText& text) {
  if (index_.contains(text.name)) throw std::logic_error("report text added twice: " + text.name.toStdString());
  // The position is the size before the append, 0 for the first text; after the append it would
  // point one past it.
  index_.insert(text.name, texts_.size());
  texts_.append(text);
}

const ReportText& ReportPage::item(const QString& name) const {
  const auto it = index_.constFind(name);
  if (it == index_.constEnd()) throw std::logic_error("no report text " + name.toStdString());
  return texts_.at(*it);
}

ReportText& ReportPage::mutableItem(const QString& name) {
  const auto it = index_.constFind(name);
  if (it == index_.constEnd()) throw std::logic_error("no report text " + name.toStdString());
  return texts_[*it];
}

void ReportPage::setText(const QString& name, const QString& text) { mutableItem(name).text = text; }

void ReportPage::setColor(const QString& name, const QColor& color) { mutableItem(name).color = color; }

}  // namespace reports
