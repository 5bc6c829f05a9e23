<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>Про програму</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Версія програми Mivo:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Версія ПЗ ручки:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Версія мікропрограми ручки:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Серійний номер ручки:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Оновити Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Оновити ручку</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>доступна</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Відкрити теку журналу</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Закрити</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Веб-сайт</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Видалити</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Назва:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Автор:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Видавець:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Версія:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Розмір:</translation>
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
        <translation>Скасувати</translation>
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
        <translation>Помилка</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Mivo завантажується</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Будь ласка, зачекайте</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo вже запущено</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Внутрішня помилка Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Ручку Mivo не знайдено.
Якщо її вже підключено, спробуйте перепідключити її.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>Ручку Mivo відключено. Підключіть її знову, щоб продовжити.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Видалення книги</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>Видалити «%1» з ручки?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Видалити</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Не в мережі</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>Синхронізація</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Підключено</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Сервер зайнятий</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Помилка</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>Недостатньо місця</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Недостатньо вільного місця для копіювання книги </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Видаліть кілька книг: виберіть їх і натисніть «Видалити»</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>Не вдається записати файл %1.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Не вдалося видалити файли книги </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Спробуйте пізніше</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Не вдалося встановити оновлення</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Не вдалося оновити ручку</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Оновлення ручки завершено</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Перепідключіть ручку та перезапустіть програму за першої нагоди</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Доступне оновлення ручки</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Доступне оновлення програми</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Перезапустити</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Про програму</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Зайнято</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Вільно</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Підключено</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Книги</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Мова</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Підключення до сервера</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Пам’ять ручки</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>Не вдалося вилучити ручку.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Запис на ручку…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Можна безпечно від’єднати</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Вилучення ручки…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Вилучити ручку</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Тепер ручку можна від’єднати.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>ще %1</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>менше хвилини</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 з %2 книги</numerusform>
            <numerusform>%1 з %2 книг</numerusform>
            <numerusform>%1 з %2 книг</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>ще близько %1 хв</numerusform>
            <numerusform>ще близько %1 хв</numerusform>
            <numerusform>ще близько %1 хв</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>ще близько %1 год</numerusform>
            <numerusform>ще близько %1 год</numerusform>
            <numerusform>ще близько %1 год</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>На ручці %1 книга.</numerusform>
            <numerusform>На ручці %1 книги.</numerusform>
            <numerusform>На ручці %1 книг.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>Зайнято %1 з %2, вільно %3</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Лімітне підключення</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Це підключення лімітне, і за нього може стягуватися плата. Завантажити книжки, що очікують, зараз?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Книжки: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Розмір: %1 МБ</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Завантажити</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Не зараз</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Оновити</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Закрити</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Доступна</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Версія ПЗ ручки</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Версія програми Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>Служба дисків системи недоступна.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>Служба дисків системи не знає накопичувача ручки.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>Система не дозволила цьому користувачеві вилучити ручку.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Інша програма досі використовує ручку.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>Служба дисків системи відповіла: %1</translation>
    </message>
</context>
</TS>
