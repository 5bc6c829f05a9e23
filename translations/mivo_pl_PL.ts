<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>O programie</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Wersja aplikacji Mivo:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Wersja oprogramowania pióra:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Wersja firmware pióra:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Numer seryjny pióra:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Aktualizuj Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Aktualizuj pióro</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>dostępna</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Otwórz folder dziennika</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Witryna</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Usuń</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Tytuł:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Autor:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Wydawca:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Wersja:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Rozmiar:</translation>
    </message>
</context>
<context>
    <name>PopupDialog</name>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Anuluj</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <comment>Translate this string to the string &apos;LTR&apos; in left-to-right languages or to &apos;RTL&apos; in right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.</comment>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>&amp;Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Trwa ładowanie Mivo</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Proszę czekać</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo jest już uruchomione</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Wewnętrzny błąd Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Nie znaleziono pióra Mivo.
Jeśli jest już podłączone, spróbuj podłączyć je ponownie.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>Pióro Mivo zostało odłączone. Podłącz je ponownie, aby kontynuować.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Usuń książkę</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>Usunąć „%1” z pióra?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Usuń</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Brak połączenia</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>Synchronizacja</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Połączono</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Serwer zajęty</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>Za mało miejsca</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Za mało wolnego miejsca, aby skopiować książkę </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Usuń kilka książek, zaznaczając je i naciskając Usuń</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>Nie można zapisać pliku %1.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Nie można usunąć plików książki </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Spróbuj ponownie później</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Instalacja aktualizacji nie powiodła się</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Aktualizacja pióra nie powiodła się</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Gotowe</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Aktualizacja pióra zakończona</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Podłącz ponownie pióro i uruchom ponownie program przy najbliższej okazji</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Dostępna aktualizacja pióra</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Dostępna aktualizacja aplikacji</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Uruchom ponownie</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>O programie</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Zajęte</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Wolne</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Połączono</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Książki</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Język</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Połączenie z serwerem</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Pamięć pióra</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>Nie udało się wysunąć pióra.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Zapisywanie na piórze…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Można bezpiecznie odłączyć</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Wysuwanie pióra…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Wysuń pióro</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Teraz można odłączyć pióro.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>%1 do pobrania</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>niecała minuta do końca</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 z %2 książki</numerusform>
            <numerusform>%1 z %2 książek</numerusform>
            <numerusform>%1 z %2 książek</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>jeszcze ok. %1 min</numerusform>
            <numerusform>jeszcze ok. %1 min</numerusform>
            <numerusform>jeszcze ok. %1 min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>jeszcze ok. %1 godz.</numerusform>
            <numerusform>jeszcze ok. %1 godz.</numerusform>
            <numerusform>jeszcze ok. %1 godz.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>Na piórze jest %1 książka.</numerusform>
            <numerusform>Na piórze są %1 książki.</numerusform>
            <numerusform>Na piórze jest %1 książek.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>Zajęte %1 z %2, wolne %3</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Połączenie taryfowe</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>To połączenie jest taryfowe i może kosztować. Pobrać teraz oczekujące książki?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Książki: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Rozmiar: %1 MB</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Pobierz</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Nie teraz</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Aktualizuj</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Dostępna</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Wersja oprogramowania pióra</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Wersja aplikacji Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>Usługa dysków systemu jest niedostępna.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>Usługa dysków systemu nie rozpoznaje napędu pióra.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>System nie zezwolił temu użytkownikowi na wysunięcie pióra.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Inny program nadal używa pióra.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>Usługa dysków systemu odpowiedziała: %1</translation>
    </message>
</context>
</TS>
