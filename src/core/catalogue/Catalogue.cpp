/*
 * Holds fixed Polish texts in two constant arrays and hands them out as QString by enumerator. An
 * enumerator's value is its 1-based place in the matching array, so the lookups subtract one,
 * fetch the UTF-8 literal and convert it on each call. Enum, array and the count in the header
 * must therefore change together and keep the same order.
 */
#include "catalogue/Catalogue.h"

#include <array>

namespace catalogue {
namespace {

// UTF-8 literals; the order is the order of the lists.
constexpr std::array<const char8_t*, kCaptionCount> kCaptions{
    u8"OK",
    u8"Akceptuj",
    u8"Zastosuj",
    u8"Anuluj",
    u8"Start",
    u8"Stop",
    u8"Zamknij",
    u8"Przeglądaj",
    u8"Opcje",
    u8"Odtwarzaj",
    u8"Następny",
    u8"Pomoc",
    u8"Wyjście",
    u8"Data",
    u8"Lewy",
    u8"Prawy",
    u8"Dodaj",
    u8"Usuń",
    u8"Wyczyść",
    u8"Zapisz",
    u8"Wczytaj",
    u8"Baza Wyników Systemów Badań Przesiewiowych Słuchu, Wzroku i Mowy 2005",
    u8"Odczyt danych z pliku ... ",
    u8"Otwieranie pliku z wynikami badania",
    u8"Liczba plików do wprowadzenia:",
    u8"Zarządzanie danymi ",
    u8"Zarządzanie plikami ",
    u8"Przeglądanie bazy danych... ",
    u8"Wprowadzanie nowych wyników badań",
    u8"Opcje folderów ",
    u8"Usuwanie plików z archiwum",
    u8"Prezentacja wyników...",
    u8"Foldery ...",
    u8"Folder archiwum wyników badań",
    u8"Folder z wynikami badań",
    u8"Logowanie - Baza Wyników Systemów...",
    u8"Proszę podać hasło",
    u8"Zmiana hasła",
    u8"&Anuluj",
    u8"&OK",
    u8"Zarządzanie wynikami badań",
    u8"Imię",
    u8"Nazwisko",
    u8"Szukaj",
    u8"Wyczyść pola wyszukiwania",
    u8"Lista badanych osób ",
    u8"Usuń wskazane osoby z bazy danych ",
};

// kMessageCount fixes the size: a literal too many does not compile, but one too few leaves a null
// pointer at the end without an error. The last entry is two adjacent literals the compiler joins,
// so no comma may come between them.
constexpr std::array<const char8_t*, kMessageCount> kMessages{
    u8"Czy na pewno chcesz zakończyć pracę programu?",
    u8"Brak zainstalowanej biblioteki DirectX",
    u8"DirectX 8 lub nowszy",
    u8"Nieznana wersja biblioteki DirectX",
    u8"Czy zainstalować biblioteki DirectX?",
    u8"Błąd inicjalizacji bibliotek DirectX",
    u8"Błąd",
    u8"Informacja",
    u8"Pytanie",
    u8"Ostrzeżenie",
    u8" Operacja wykonana poprawnie. ",
    u8" Operacja zakończyła się porażką !",
    u8" Operacja została przerwana ",
    u8" Błąd przydziału pamięci. ",
    u8" Błąd zwolnienia pamięci. ",
    u8" Błąd dostępu do pamięci. ",
    u8" Błąd utworzenia pliku. ",
    u8" Błąd otwarcia pliku. ",
    u8" Błąd odczytu pliku. ",
    u8" Błąd zapisu do pliku. ",
    u8" Błąd zamknięcia pliku. ",
    u8" Niewłaściwy format pliku. ",
    u8" Błąd obliczeń matematycznych. ",
    u8" Błąd operacji logarytmowania. ",
    u8" Błąd operacji potęgowania.",
    u8" Błąd operacji dzielenia. ",
    u8" Błąd przepełnienia. ",
    u8"Nie znaleziono ścieżek dostępu do systemów Zorvenia!",
    u8"Hasło nieprawidłowe",
    u8"Błąd zapisu do rejestru systemu Windows!",
    u8"Hasło zostało zmienione pomyślnie",
    u8"Błąd wprowadzenia danych!",
    u8"Błąd usuwania danych osobowych!",
    u8"Błąd usuwania wyników Audimo!",
    u8"Błąd usuwania wyników Visimo!",
    u8"Błąd usuwania wyników Fonimo!",
    u8"Czy na pewno chcesz usunąć zaznaczone rekordy z bazy danych?",
    u8"Liczba poprawnie wprowadzonych danych",
    u8" liczba nieprawidłowych plików",
    u8"Usunięto z archiwum plików",
    u8"Błąd pobrania danych z bazy!",
    u8"Błąd w czasie przygotowywania raportu!",
    u8"Program wykrył na dysku pliki z wynikami badań. Czy dodać te wyniki do bazy danych w tej chwili?",
    u8"Program wykrył na dysku komputera archiwalne pliki z wynikami badań, które prawdopodobnie zostały już dodane do "
    u8"bazy. Czy usunąć te pliki z dysku?",
};

// The cast changes no bytes; the language allows a char8_t text to be read through a const char
// pointer.
QString fromUtf8(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

}  // namespace

QString caption(Caption id) {
  // Caption::Ok is 1 and reads element 0; Caption::DeletePersons is 47 and reads element 46. A
  // value of 0 would become -1 and then a huge size_t, for which at() throws std::out_of_range.
  const int index = static_cast<int>(id) - 1;
  return fromUtf8(kCaptions.at(static_cast<std::size_t>(index)));
}

QString message(Message id) {
  // The same step from place to index: Message::WrongPassword is 29 and reads element 28.
  const int index = static_cast<int>(id) - 1;
  return fromUtf8(kMessages.at(static_cast<std::size_t>(index)));
}

// Each doubled backslash is one character, so the path begins with a single backslash.
QString programKeyPath() { return QStringLiteral("\\Software\\Zorvenia\\Orbanta"); }

}  // namespace catalogue
