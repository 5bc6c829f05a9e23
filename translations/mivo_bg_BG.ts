<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bg_BG" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>Относно</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Версия на приложението Mivo:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Версия на софтуера на писалката:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Версия на фърмуера на писалката:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Сериен номер на писалката:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Актуализиране на Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Актуализиране на писалката</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>налична</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Отваряне на папката с дневника</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Затваряне</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Уебсайт</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Изтриване</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Заглавие:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Автор:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Издател:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Версия:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Размер:</translation>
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
        <translation>Отказ</translation>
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
        <translation>Грешка</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Mivo се зарежда</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Моля, изчакайте</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo вече работи</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Вътрешна грешка в Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Писалката Mivo не е намерена.
Ако вече е свързана, опитайте да я свържете отново.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>Писалката Mivo беше изключена. Свържете я отново, за да продължите.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Изтриване на книгата</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>Да се изтрие ли „%1“ от писалката?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Изтриване</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Няма връзка</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>Синхронизиране</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Свързано</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Сървърът е зает</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Грешка</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>Няма достатъчно място</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Няма достатъчно свободно място за копиране на книгата </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Изтрийте някои книги, като ги изберете и натиснете „Изтриване“</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>Файлът %1 не може да бъде записан.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Неуспешно премахване на файловете на книгата </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Моля, опитайте отново по-късно</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Инсталирането на актуализацията е неуспешно</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Актуализацията на писалката е неуспешна</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Актуализацията на писалката е завършена</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Моля, свържете отново писалката и рестартирайте програмата при първа възможност</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Налична е актуализация за писалката</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Налична е актуализация на приложението</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Рестартиране</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Относно</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Заето</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Свободно</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Свързано</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Книги</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Език</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Връзка със сървъра</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Памет на писалката</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>Писалката не можа да бъде извадена.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Записване на писалката…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Може да се извади безопасно</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Изваждане на писалката…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Изваждане на писалката</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Писалката вече може да бъде извадена.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>още %1</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>под минута</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 от %2 книга</numerusform>
            <numerusform>%1 от %2 книги</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>още около %1 мин</numerusform>
            <numerusform>още около %1 мин</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>още около %1 ч</numerusform>
            <numerusform>още около %1 ч</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>На писалката има %1 книга.</numerusform>
            <numerusform>На писалката има %1 книги.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>Заети %1 от %2, свободни %3</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Връзка с ограничено ползване</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Тази връзка е с ограничено ползване и може да струва пари. Да се изтеглят ли чакащите книги сега?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Книги: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Размер: %1 МБ</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Изтегляне</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Не сега</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Актуализиране</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Затваряне</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Налична</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Версия на софтуера на писалката</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Версия на приложението Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>Дисковата услуга на системата не е достъпна.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>Дисковата услуга на системата не познава устройството на писалката.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>Системата не разреши на този потребител да извади писалката.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Друга програма все още използва писалката.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>Дисковата услуга на системата отговори: %1</translation>
    </message>
</context>
</TS>
