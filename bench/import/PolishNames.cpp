/*
 * Supplies the fixed pools of first names and surnames from which persons are drawn. Each pool is
 * built on the first call and then shared by reference for the rest of the run. Since names are
 * picked by index, adding, removing or reordering entries changes the persons a given seed yields.
 */
#include "PolishNames.h"

namespace benchgen {
namespace {

// Each literal must end in a zero character, as u"" literals do, because fromUtf16() without a
// length reads up to it.
QStringList list(std::initializer_list<const char16_t*> names) {
  QStringList out;
  for (const char16_t* n : names) out << QString::fromUtf16(n);
  return out;
}

}  // namespace

const QStringList& girlsNames() {
  static const QStringList names =
      list({u"Żaneta",  u"Łucja",   u"Świętosława", u"Ewa",     u"Agnieszka", u"Małgorzata", u"Zofia",    u"Józefa",
            u"Celina",  u"Urszula", u"Ola",         u"Jadwiga", u"Anna",      u"Katarzyna",  u"Żaklina",  u"Sława",
            u"Grażyna", u"Bożena",  u"Ludmiła",     u"Marta",   u"Oliwia",    u"Hanna",      u"Wiktoria", u"Maja"});
  return names;
}

const QStringList& boysNames() {
  static const QStringList names =
      list({u"Łukasz",   u"Żelisław", u"Świętopełk", u"Michał",   u"Paweł",  u"Józef",  u"Mikołaj", u"Bartłomiej",
            u"Czesław",  u"Jędrzej",  u"Przemysław", u"Wojciech", u"Tomasz", u"Jan",    u"Ścibor",  u"Zdzisław",
            u"Grzegorz", u"Zbigniew", u"Łazarz",     u"Kacper",   u"Jakub",  u"Szymon", u"Filip",   u"Antoni"});
  return names;
}

const QStringList& commonSurnames() {
  static const QStringList names =
      list({u"Świątek", u"Gęś",       u"Nowak",  u"Wójcik", u"Łęcki-Ząbek", u"Żak",      u"Ślusarczyk", u"Ćwik",
            u"Źrałek",  u"Kołodziej", u"Wróbel", u"Dąbek",  u"Mazur",       u"Krawczyk", u"Pietrzyk",   u"Łuczak",
            u"Żółtek",  u"Szczęsny",  u"Sęk",    u"Bąk",    u"Wąż",         u"Ogórek",   u"Kuśmierz",   u"Jóźwiak"});
  return names;
}

const QStringList& adjectiveSurnames() {
  static const QStringList names = list({u"Kowalski", u"Kamiński", u"Lewandowski", u"Żółkiewski", u"Śliwiński",
                                         u"Łęcki", u"Zieliński", u"Wiśniewski", u"Dąbrowski", u"Grodzki"});
  return names;
}

// Swaps the last letter without checking the ending, so it fits only the names from
// adjectiveSurnames(); "Nowak" would become "Nowaa".
QString feminineSurname(const QString& masculine) {
  // Kowalski -> Kowalska, Łęcki -> Łęcka, Grodzki -> Grodzka
  return masculine.left(masculine.size() - 1) + QLatin1Char('a');
}

}  // namespace benchgen
