// The program's own Windows-1250 table against the system's codec where Qt
// has one (built with ICU, as on Linux), and what the screening programs'
// files hold in practice on every system.

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include "results/Windows1250.h"

namespace {

TEST(Windows1250, EveryByteReadsAsTheSystemCodecReadsIt) {
  QStringDecoder icu("windows-1250");
  if (!icu.isValid()) GTEST_SKIP() << "this Qt has no Windows-1250 codec to compare with";
  for (int b = 0; b < 256; ++b) {
    const char byte = char(b);
    EXPECT_EQ(windows1250::decode(QByteArrayView(&byte, 1)), QString(icu.decode(QByteArrayView(&byte, 1))))
        << "byte " << b;
  }
}

TEST(Windows1250, EveryCharacterOfTheCodePageWritesBackToItsByte) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(char(b));
  const QString text = windows1250::decode(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(windows1250::encode(text), all);
  QStringEncoder icu("windows-1250");
  if (icu.isValid()) {
    EXPECT_EQ(QByteArray(icu.encode(text)), all);
  }
}

TEST(Windows1250, PolishLettersAndCharactersOutsideTheCodePage) {
  const QByteArray polish("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
  EXPECT_EQ(windows1250::decode(polish), QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż"));
  EXPECT_EQ(windows1250::encode(QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż")), polish);
  EXPECT_EQ(windows1250::encode(QStringLiteral("Ωa€")), QByteArray("?a\x80"));
  EXPECT_EQ(windows1250::decode(QByteArray()), QString());
  // A zero byte is a character like any other: the length is kept.
  EXPECT_EQ(windows1250::decode(QByteArray("a\0b", 3)).size(), 3);
}

}  // namespace
