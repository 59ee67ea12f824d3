#include "reports/Findings.h"

#include <optional>
#include <utility>

#include "reports/ReportFillError.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"
#include "reports/Vocabulary.h"

namespace reports {

namespace {

// Fills the form, answering the fill error's message, or an empty text when the page is filled.
template <typename Form, typename Result>
QString fill(Form& form, const TPerson& person, const Result& result) {
  try {
    form.FillReport(&person, &result);
  } catch (const ReportFillError& e) {
    return e.message();
  }
  return {};
}

Finding unreadable(const QString& reason) { return {Finding::State::Unreadable, {}, reason}; }

// A test code the report's tables do not know: the page shows it as stored,
// which tells neither a problem nor its absence.
Finding outsideTables(const char* field, const QString& stored) {
  return unreadable(
      QStringLiteral("wartość spoza tabel raportu w polu %1: \u201E%2\u201D").arg(QLatin1String(field), stored));
}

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

FindingReader::~FindingReader() = default;

Finding FindingReader::hearing(const TPerson& person, const TAudimo& result) {
  if (const QString reason = fill(*audimo_, person, result); !reason.isEmpty()) return unreadable(reason);
  const std::pair<const char*, const QString*> verdictCodes[] = {
      {"BID_Z", &result.BID_Z}, {"BID_Y", &result.BID_Y}, {"BID_X", &result.BID_X}};
  for (const auto& [field, stored] : verdictCodes) {
    const std::optional<std::int32_t> code = readNumberCode(*stored);
    if (!code || !hearingVerdict(*code)) return outsideTables(field, *stored);
  }
  const ReportPage& page = audimo_->page();
  const QString maybe = *hearingVerdict(2);
  const QString surely = *hearingVerdict(3);
  QStringList words;
  // Top to bottom as the page shows them.
  for (const char* stem : {"BID_Z", "BID_Y", "BID_X"}) {
    const QString verdict = page.text(QLatin1String(stem) + QStringLiteral("Label"));
    if (verdict == maybe || verdict == surely)
      words << page.text(QLatin1String(stem) + QStringLiteral("Text")) + QLatin1Char(' ') + verdict;
  }
  return fromWords(words);
}

Finding FindingReader::vision(const TPerson& person, const TVisimo& result) {
  if (const QString reason = fill(*visimo_, person, result); !reason.isEmpty()) return unreadable(reason);
  // The contrast and colour characters are digits once the page is filled,
  // and every digit has its word; only a plate number can be out of range.
  if (!stereoPlates(result.Anaglif)) return outsideTables("Anaglif", result.Anaglif);
  const ReportPage& page = visimo_->page();
  QStringList words;
  const QString contrast = QStringLiteral("KontrastText");
  for (const char* eye : {"KontrastLabelR", "KontrastLabelL"})
    if (page.text(QLatin1String(eye)) == QStringLiteral("nieprawidłowy"))
      words << wordsOf(page, contrast, QLatin1String(eye));
  const QString colour = page.text(QStringLiteral("DaltonResultLabel"));
  if (!colour.isEmpty() && colour != QStringLiteral("wzrok prawidłowy"))
    words << page.text(QStringLiteral("DaltonText")) + QLatin1Char(' ') + colour;
  for (int i = 1; i <= 3; ++i) {
    const QString plate = QStringLiteral("Anaglif%1Label").arg(i);
    if (page.text(plate) == QStringLiteral("źle")) words << wordsOf(page, QStringLiteral("AnaglifText"), plate);
  }
  return fromWords(words);
}

Finding FindingReader::speech(const TPerson& person, const TFonimo& result) {
  if (const QString reason = fill(*fonimo_, person, result); !reason.isEmpty()) return unreadable(reason);
  const ReportPage& page = fonimo_->page();
  const QString wrong = *speechAssessment(QLatin1Char('2'));
  const SpeechForm form = speechForm(result.Wyniki);
  if (form == SpeechForm::Unknown) return outsideTables("Wyniki", result.Wyniki);
  for (const QChar c : result.Wyniki)
    if (!speechAssessment(c)) return outsideTables("Wyniki", result.Wyniki);
  QStringList words;
  for (const SpeechPart part : {SpeechPart::SF, SpeechPart::MO, SpeechPart::AR, SpeechPart::SL, SpeechPart::GR,
                                SpeechPart::G1, SpeechPart::G2, SpeechPart::G3, SpeechPart::PM, SpeechPart::PA}) {
    if (!partInForm(part, form)) continue;
    if (page.text(TFonimoRaport::valueLabel(part)) == wrong)
      words << page.text(TFonimoRaport::captionLabel(part)) + QStringLiteral(": ") + wrong;
  }
  return fromWords(words);
}

}  // namespace reports
