/*
 * Varies the fields of each line by its index alone, through division and remainder and with no
 * random source, so the same count gives the same lines in each run. Vision and speech lines put
 * their own head and tail around one shared person block. Hearing lines are assembled whole,
 * because there the names come before the PESEL and not after it.
 */
#include "SyntheticLines.h"

#include <array>

namespace {

const std::array<const char16_t*, 8> kFirstNames = {u"Anna",    u"Łucja", u"Jędrzej", u"Zofia",
                                                    u"Mikołaj", u"Ewa",   u"Bartosz", u"Żaneta"};
const std::array<const char16_t*, 8> kSurnames = {u"Nowak",    u"Kowalska",    u"Wiśniewski", u"Wójcik",
                                                  u"Kamińska", u"Lewandowski", u"Zieliński",  u"Szymańska"};
const char16_t kAnswers[] = u"ABCN012";

QString pick(const std::array<const char16_t*, 8>& names, int i) { return QString::fromUtf16(names[i % 8]); }

QString answers(int i, int count) {
  QString text;
  // Since 3 and 7 share no factor, seven answers in a row all differ; i = 0 with count 6 gives
  // A_N_2_C_1_B_, its last underscore leading straight to the next field.
  for (int k = 0; k < count; ++k) text += QChar(kAnswers[(i + k * 3) % 7]) + u'_';
  return text;
}

QString pesel(int i) { return QStringLiteral("%1").arg(90010100000LL + i * 7919LL, 11, 10, QLatin1Char('0')); }

// PESEL to postal code, shared by vision and speech.
QString personBlock(int i, int answerCount) {
  return QStringLiteral("_%1_%2_%3_W_%4_%5_2_;_KID_P_%6_N_")
             .arg(100 + i)
             .arg(i % 5)
             .arg(pesel(i), pick(kFirstNames, i), pick(kSurnames, i / 8))
             .arg(1 + i % 6) +
         answers(i, answerCount) + QStringLiteral("%1_0%2-950_;_").arg(1 + i % 40).arg(i % 10);
}

}  // namespace

QStringList syntheticAudimoLines(int count, QStringView decimalSeparator) {
  QStringList lines;
  for (int i = 0; i < count; ++i) {
    // Each arg() call fills the lowest markers left, so the calls must keep the order of the
    // markers.
    lines += QStringLiteral("KS_%1_%2_W_%3_%4_11_22_33_%5_%6_P_2_%7_N_")
                 .arg(100 + i)
                 .arg(i % 5)
                 .arg(pick(kFirstNames, i), pick(kSurnames, i / 8))
                 .arg(QChar(i % 2 ? u'K' : u'M'))
                 .arg(pesel(i))
                 .arg(1 + i % 6) +
             answers(i, 6) +
             QStringLiteral(";_TestTonalny_L_%1_R_%2_;_TestIlustr_%3%4%5_;_Test1word_%6_;_BID_013_;_Kalib_1_;_")
                 .arg(i % 3)
                 .arg(i % 4)
                 .arg(50 + i % 50)
                 .arg(decimalSeparator)
                 .arg(i % 10)
                 .arg(i % 101) +
             QStringLiteral("NrSzkoly_%1_Kod_0%2-950_").arg(1 + i % 40).arg(i % 10);
  }
  return lines;
}

QStringList syntheticVisimoLines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) {
    lines += QStringLiteral("KW") + personBlock(i, 6) +
             QStringLiteral("Kontrast_%1_;_Dalton_%2_;_Anaglif_%3_;_")
                 .arg(12345678 + i)
                 .arg(i % 100, 3, 10, QLatin1Char('0'))
                 .arg(i % 10);
  }
  return lines;
}

QStringList syntheticFonimoLines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) {
    lines += QStringLiteral("KM") + personBlock(i, 10) +
             QStringLiteral("W_%1_;_SF_1_;_MO_1_;_AR_2_;_PA_%2_0_;_G1_2_1_;_SL_1_;_GR_1_;_")
                 .arg(11200 + i % 1000)
                 .arg(i % 3);
  }
  return lines;
}
