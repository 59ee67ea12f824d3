/*
 * Turns a stored result into a finding in two passes: the report form is filled, then the judge
 * and the findings tables decide which codes are problems. Words are taken from the page only
 * after both passes have succeeded; a fill error or an unknown code gives an unreadable finding
 * with its reason instead. Each system has its own form, which the next result of that system
 * overwrites, so the words are copied out before the call returns.
 */
#include "reports/Findings.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "findings/HearingCodes.h"
#include "findings/Judge.h"
#include "findings/SpeechCodes.h"
#include "findings/VisionCodes.h"
#include "reports/ReportFillError.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"

namespace reports {

namespace {

// Fills the form, answering the fill error's message, or an empty text when the page is filled.
template <typename Form, typename Result>
QString fill(Form& form, const TPerson& person, const Result& result) {
  // Only ReportFillError becomes text here; another exception passes through to the caller.
  try {
    form.FillReport(&person, &result);
  } catch (const ReportFillError& e) {
    return e.message();
  }
  return {};
}

Finding unreadable(const QString& reason) { return {Finding::State::Unreadable, {}, reason}; }

// The page is filled, yet the judgement is unreadable: a test code the
// report's tables do not know, which the page shows as stored and which
// tells neither a problem nor its absence.
Finding outsideTables(const findings::Judgement& j) {
  // Both texts go in through one arg call, so a stored value that itself contains "%1" is not
  // substituted again.
  return unreadable(
      QStringLiteral("wartość spoza tabel raportu w polu %1: \u201E%2\u201D").arg(QLatin1String(j.field), j.value));
}

// No words means None, so the callers rule out an unreadable result before they come here.
Finding fromWords(const QStringList& words) {
  return {words.isEmpty() ? Finding::State::None : Finding::State::Found, words, {}};
}

// "heading: caption value", the words of one value on the page.
QString wordsOf(const ReportPage& page, const QString& heading, const QString& valueName) {
  return page.text(heading) + QLatin1Char(' ') + page.text(captionName(valueName)) + QLatin1Char(' ') +
         page.text(valueName);
}

}  // namespace

FindingReader::FindingReader()
    : audimo_(std::make_unique<TAudimoRaport>()),
      visimo_(std::make_unique<TVisimoRaport>()),
      fonimo_(std::make_unique<TFonimoRaport>()) {}

// Defined here because the header only forward-declares the form classes, and unique_ptr needs the
// complete type to delete one.
FindingReader::~FindingReader() = default;

Finding FindingReader::of(const TPerson& person, const screening::AnyResult& result) {
  return std::visit(
      [&](const auto& r) {
        using Record = std::decay_t<decltype(r)>;
        // Just the branch matching the record is compiled. A further type in AnyResult would leave
        // the lambda returning void for it, which std::visit rejects at compile time, so a new
        // system cannot be forgotten here.
        if constexpr (std::is_same_v<Record, TAudimo>) return hearing(person, r);
        if constexpr (std::is_same_v<Record, TVisimo>) return vision(person, r);
        if constexpr (std::is_same_v<Record, TFonimo>) return speech(person, r);
      },
      result);
}

Finding FindingReader::hearing(const TPerson& person, const TAudimo& result) {
  // The fill may stop halfway and leave labels of an earlier result on the reused form, so the
  // page is not read after an error.
  if (const QString reason = fill(*audimo_, person, result); !reason.isEmpty()) return unreadable(reason);
  if (const findings::Judgement j = findings::judgeHearing(person, result); j.code == findings::kUnreadable)
    return outsideTables(j);
  const ReportPage& page = audimo_->page();
  QStringList words;
  // Top to bottom as the page shows them; the judgement has read every code.
  const std::pair<const char*, const QString*> verdicts[] = {
      {"BID_Z", &result.BID_Z}, {"BID_Y", &result.BID_Y}, {"BID_X", &result.BID_X}};
  for (const auto& [stem, stored] : verdicts) {
    // The dereference is unchecked and relies on the unreadable exit above. The stem then names
    // both labels: "BID_Z" leads to BID_ZText and BID_ZLabel.
    const std::optional<findings::Reading> verdict = findings::hearingVerdict(*readNumberCode(*stored));
    if (verdict && verdict->found())
      words << page.text(QLatin1String(stem) + QStringLiteral("Text")) + QLatin1Char(' ') +
                   page.text(QLatin1String(stem) + QStringLiteral("Label"));
  }
  return fromWords(words);
}

Finding FindingReader::vision(const TPerson& person, const TVisimo& result) {
  if (const QString reason = fill(*visimo_, person, result); !reason.isEmpty()) return unreadable(reason);
  if (const findings::Judgement j = findings::judgeVision(person, result); j.code == findings::kUnreadable)
    return outsideTables(j);
  const ReportPage& page = visimo_->page();
  QStringList words;
  const std::pair<findings::Eye, const char*> eyes[] = {{findings::Eye::Right, "KontrastLabelR"},
                                                        {findings::Eye::Left, "KontrastLabelL"}};
  // Both eyes are read from the same stored value and share one heading; the caption is found from
  // the label's name, so KontrastLabelR leads to KontrastCaptionR.
  for (const auto& [eye, label] : eyes)
    if (const auto verdict = findings::contrastReading(result.Kontrast, eye); verdict && verdict->found())
      words << wordsOf(page, QStringLiteral("KontrastText"), QLatin1String(label));
  if (const auto colour = findings::colourReading(result.Dalton); colour && colour->result.found())
    words << page.text(QStringLiteral("DaltonText")) + QLatin1Char(' ') +
                 page.text(QStringLiteral("DaltonResultLabel"));
  // The plates count from 0 and their labels from 1, so a problem at index 0 is worded from
  // Anaglif1Label.
  if (const auto plates = findings::stereoPlates(result.Anaglif))
    for (std::size_t i = 0; i < plates->size(); ++i)
      if ((*plates)[i].found())
        words << wordsOf(page, QStringLiteral("AnaglifText"), QStringLiteral("Anaglif%1Label").arg(i + 1));
  return fromWords(words);
}

Finding FindingReader::speech(const TPerson& person, const TFonimo& result) {
  if (const QString reason = fill(*fonimo_, person, result); !reason.isEmpty()) return unreadable(reason);
  if (const findings::Judgement j = findings::judgeSpeech(person, result); j.code == findings::kUnreadable)
    return outsideTables(j);
  const ReportPage& page = fonimo_->page();
  const findings::SpeechForm form = findings::speechForm(result.Wyniki);
  QStringList words;
  // Position i in the order names the page labels for the character at position i of Wyniki, so an
  // order must not be longer than that string. The form chosen from the same string selects which
  // order is passed in.
  const auto read = [&](const auto& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      const auto assessment = findings::speechAssessment(result.Wyniki.at(static_cast<qsizetype>(i)));
      if (assessment && assessment->found())
        words << page.text(TFonimoRaport::captionLabel(order[i])) + QStringLiteral(": ") +
                     page.text(TFonimoRaport::valueLabel(order[i]));
    }
  };
  if (form == findings::SpeechForm::FiveParts) read(findings::fivePartOrder());
  if (form == findings::SpeechForm::EightParts) read(findings::eightPartOrder());
  return fromWords(words);
}

}  // namespace reports
