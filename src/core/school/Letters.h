#pragma once

#include <QList>

#include "reports/PageSource.h"
#include "school/Referrals.h"
#include "settings/LetterSettings.h"

namespace school {

// A letter to the parents for each referral: one A4 page per child and
// system, because each system sends the child to a different specialist and
// each slip comes back from one of them. The page tells what the screening
// found, in the report's words, where to go, and ends with a slip to cut off
// and bring back ("Potwierdzenie wizyty u specjalisty").
reports::ReportPage letterPage(const Referral& referral, const settings::LetterSettings& letters);

// Where a system's child is sent, as the settings name it.
QString placeFor(System system, const settings::LetterSettings& letters);

// The letters of referrals (findReferrals' list, in its order), each page
// made when asked for.
class LetterPages final : public reports::PageSource {
 public:
  LetterPages(QList<Referral> referrals, settings::LetterSettings letters)
      : referrals_(std::move(referrals)), letters_(std::move(letters)) {}
  int pageCount() const override { return static_cast<int>(referrals_.size()); }
  reports::ReportPage page(int index) override { return letterPage(referrals_.at(index), letters_); }
  const QList<Referral>& referrals() const { return referrals_; }

 private:
  QList<Referral> referrals_;
  settings::LetterSettings letters_;
};

// The lines of `text` set at `pointSize` within `widthMm` of paper, broken
// between words (a word longer than the line is broken where it must be).
QStringList wrapText(const QString& text, qreal pointSize, qreal widthMm);

}  // namespace school
