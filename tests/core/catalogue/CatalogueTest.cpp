/*
 * Pins the numbered captions and messages of the catalogue to their exact texts. Two tables
 * written out here are walked entry by entry: each number is cast to the enum, looked up, and the
 * result compared with the text. A further test ties some of the named enum values to their
 * numbers, so that name, number and text are held together. A change of wording or numbering in
 * the catalogue therefore has to be made here as well.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "catalogue/Catalogue.h"

using catalogue::Caption;
using catalogue::Message;

namespace {

// The number is kept beside the text rather than taken from the array index, since the lists count
// from 1 and an index from 0. The same type serves both lists.
struct CaptionEntry {
  int number;
  const char* text;
};

// Every entry of both lists, with its number, as the program must show it.
const CaptionEntry kCaptions[] = {
    {1, "OK"},
    {2, "Akceptuj"},
    {3, "Zastosuj"},
    {4, "Anuluj"},
    {5, "Start"},
    {6, "Stop"},
    {7, "Zamknij"},
    {8, "Przeglądaj"},
    {9, "Opcje"},
    {10, "Odtwarzaj"},
    {11, "Następny"},
    {12, "Pomoc"},
    {13, "Wyjście"},
    {14, "Data"},
    {15, "Lewy"},
    {16, "Prawy"},
    {17, "Dodaj"},
    {18, "Usuń"},
    {19, "Wyczyść"},
    {20, "Zapisz"},
    {21, "Wczytaj"},
    {22, "Baza Wyników Systemów Badań Przesiewiowych Słuchu, Wzroku i Mowy 2005"},
    {23, "Odczyt danych z pliku ... "},
    {24, "Otwieranie pliku z wynikami badania"},
    {25, "Liczba plików do wprowadzenia:"},
    {26, "Zarządzanie danymi "},
    {27, "Zarządzanie plikami "},
    {28, "Przeglądanie bazy danych... "},
    {29, "Wprowadzanie nowych wyników badań"},
    {30, "Opcje folderów "},
    {31, "Usuwanie plików z archiwum"},
    {32, "Prezentacja wyników..."},
    {33, "Foldery ..."},
    {34, "Folder archiwum wyników badań"},
    {35, "Folder z wynikami badań"},
    {36, "Logowanie - Baza Wyników Systemów..."},
    {37, "Proszę podać hasło"},
    {38, "Zmiana hasła"},
    {39, "&Anuluj"},
    {40, "&OK"},
    {41, "Zarządzanie wynikami badań"},
    {42, "Imię"},
    {43, "Nazwisko"},
    {44, "Szukaj"},
    {45, "Wyczyść pola wyszukiwania"},
    {46, "Lista badanych osób "},
    {47, "Usuń wskazane osoby z bazy danych "},
};

// Spaces at the ends are part of the texts and are compared too: message 11 has one on both sides,
// message 25 only in front. Trimming them here or in the catalogue breaks the match.
const CaptionEntry kMessages[] = {
    {1, "Czy na pewno chcesz zakończyć pracę programu?"},
    {2, "Brak zainstalowanej biblioteki DirectX"},
    {3, "DirectX 8 lub nowszy"},
    {4, "Nieznana wersja biblioteki DirectX"},
    {5, "Czy zainstalować biblioteki DirectX?"},
    {6, "Błąd inicjalizacji bibliotek DirectX"},
    {7, "Błąd"},
    {8, "Informacja"},
    {9, "Pytanie"},
    {10, "Ostrzeżenie"},
    {11, " Operacja wykonana poprawnie. "},
    {12, " Operacja zakończyła się porażką !"},
    {13, " Operacja została przerwana "},
    {14, " Błąd przydziału pamięci. "},
    {15, " Błąd zwolnienia pamięci. "},
    {16, " Błąd dostępu do pamięci. "},
    {17, " Błąd utworzenia pliku. "},
    {18, " Błąd otwarcia pliku. "},
    {19, " Błąd odczytu pliku. "},
    {20, " Błąd zapisu do pliku. "},
    {21, " Błąd zamknięcia pliku. "},
    {22, " Niewłaściwy format pliku. "},
    {23, " Błąd obliczeń matematycznych. "},
    {24, " Błąd operacji logarytmowania. "},
    {25, " Błąd operacji potęgowania."},
    {26, " Błąd operacji dzielenia. "},
    {27, " Błąd przepełnienia. "},
    {28, "Nie znaleziono ścieżek dostępu do systemów Zorvenia!"},
    {29, "Hasło nieprawidłowe"},
    {30, "Błąd zapisu do rejestru systemu Windows!"},
    {31, "Hasło zostało zmienione pomyślnie"},
    {32, "Błąd wprowadzenia danych!"},
    {33, "Błąd usuwania danych osobowych!"},
    {34, "Błąd usuwania wyników Audimo!"},
    {35, "Błąd usuwania wyników Visimo!"},
    {36, "Błąd usuwania wyników Fonimo!"},
    {37, "Czy na pewno chcesz usunąć zaznaczone rekordy z bazy danych?"},
    {38, "Liczba poprawnie wprowadzonych danych"},
    {39, " liczba nieprawidłowych plików"},
    {40, "Usunięto z archiwum plików"},
    {41, "Błąd pobrania danych z bazy!"},
    {42, "Błąd w czasie przygotowywania raportu!"},
    {43, "Program wykrył na dysku pliki z wynikami badań. Czy dodać te wyniki do bazy danych w tej chwili?"},
    {44,
     "Program wykrył na dysku komputera archiwalne pliki z wynikami badań, które prawdopodobnie zostały już "
     "dodane do bazy. Czy usunąć te pliki z dysku?"},
};

}  // namespace

TEST(Catalogue, EveryCaptionHasItsNumberAndExactText) {
  // Without this check an entry added to the catalogue but not here would go unnoticed, as the
  // loop visits only the rows of the table. It stops the test at once when the 47 rows and the
  // count differ.
  ASSERT_EQ(std::size(kCaptions), static_cast<std::size_t>(catalogue::kCaptionCount));
  for (const auto& e : kCaptions) {
    // The loop goes on after a mismatch and prints the number, so one run names each caption that
    // differs.
    EXPECT_EQ(catalogue::caption(static_cast<Caption>(e.number)), QString::fromUtf8(e.text)) << "caption " << e.number;
  }
}

TEST(Catalogue, EveryMessageHasItsNumberAndExactText) {
  // Messages are counted on their own, here 44. The same number means different things in the two
  // lists: caption 7 is "Zamknij", message 7 is "Błąd", so the cast must be to Message.
  ASSERT_EQ(std::size(kMessages), static_cast<std::size_t>(catalogue::kMessageCount));
  for (const auto& e : kMessages) {
    EXPECT_EQ(catalogue::message(static_cast<Message>(e.number)), QString::fromUtf8(e.text)) << "message " << e.number;
  }
}

TEST(Catalogue, NamedEntriesPointAtTheirNumbers) {
  // The identifiers the windows use must land on the right places of the lists.
  EXPECT_EQ(static_cast<int>(Caption::LoadButton), 23);
  // Together with the table this fixes the text behind the name: 47 is "Usuń wskazane osoby z bazy
  // danych ". A name moved by one place would pass the text tests and fail only here.
  EXPECT_EQ(static_cast<int>(Caption::DeletePersons), 47);
  EXPECT_EQ(static_cast<int>(Caption::LoginTitle), 36);
  EXPECT_EQ(static_cast<int>(Message::WrongFileFormat), 22);
  EXPECT_EQ(static_cast<int>(Message::DataInsertError), 32);
  // Neighbouring entries are easy to swap with bad results: 43 asks whether to add found files to
  // the database, 44 whether to delete archived ones from the disk.
  EXPECT_EQ(static_cast<int>(Message::ArchiveOffer), 44);
  // The doubled backslashes are escapes: the path has single ones, including one at the very
  // start.
  EXPECT_EQ(catalogue::programKeyPath(), QStringLiteral("\\Software\\Zorvenia\\Orbanta"));
}
