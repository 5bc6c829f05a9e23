<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Версия приложения Mivo:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Версия ПО ручки:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Версия прошивки ручки:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Серийный номер ручки:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Обновить Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Обновить ручку</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>доступна</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Открыть папку журнала</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Веб-сайт</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Удалить</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Название:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Автор:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Издатель:</translation>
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
        <translation>ОК</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Отмена</translation>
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
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Mivo загружается</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Пожалуйста, подождите</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo уже запущен</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Внутренняя ошибка Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Ручка Mivo не найдена.
Если она уже подключена, попробуйте переподключить её.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>Ручка Mivo отключена. Подключите её снова, чтобы продолжить.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Удаление книги</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>Удалить «%1» с ручки?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Удалить</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Не в сети</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>Синхронизация</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Подключено</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Сервер занят</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>Недостаточно места</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Недостаточно свободного места для копирования книги </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Удалите несколько книг: выберите их и нажмите «Удалить»</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>Не удаётся записать файл %1.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Не удалось удалить файлы книги </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Повторите попытку позже</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Не удалось установить обновление</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Не удалось обновить ручку</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Обновление ручки завершено</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Переподключите ручку и перезапустите программу при первой возможности</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Доступно обновление ручки</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Доступно обновление приложения</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Перезапустить</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Занято</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Свободно</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Подключено</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Книги</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Подключение к серверу</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Память ручки</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>Не удалось извлечь ручку.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Запись на ручку…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Можно безопасно отключить</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Извлечение ручки…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Извлечь ручку</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Теперь ручку можно отключить.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>%1 к загрузке</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>меньше минуты</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 из %2 книги</numerusform>
            <numerusform>%1 из %2 книг</numerusform>
            <numerusform>%1 из %2 книг</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>осталось около %1 мин</numerusform>
            <numerusform>осталось около %1 мин</numerusform>
            <numerusform>осталось около %1 мин</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>осталось около %1 ч</numerusform>
            <numerusform>осталось около %1 ч</numerusform>
            <numerusform>осталось около %1 ч</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>На ручке %1 книга.</numerusform>
            <numerusform>На ручке %1 книги.</numerusform>
            <numerusform>На ручке %1 книг.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>Занято %1 из %2, свободно %3</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Лимитное подключение</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Это подключение лимитное, и за него может взиматься плата. Загрузить ожидающие книги сейчас?</translation>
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
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Не сейчас</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Доступна</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Версия ПО ручки</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Версия приложения Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>Служба дисков системы недоступна.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>Служба дисков системы не знает накопитель ручки.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>Система не разрешила этому пользователю извлечь ручку.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Другая программа всё ещё использует ручку.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>Служба дисков системы ответила: %1</translation>
    </message>
</context>
</TS>
