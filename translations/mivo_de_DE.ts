<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Mivo-App-Version:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Stift-Softwareversion:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Stift-Firmwareversion:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Stift-Seriennummer:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Mivo aktualisieren</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Stift aktualisieren</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>verfügbar</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Protokollordner öffnen</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Autor:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Verlag:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Größe:</translation>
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
        <translation>Abbrechen</translation>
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
        <translation>Fehler</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Mivo wird geladen</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo läuft bereits</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Interner Mivo-Fehler</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Der Mivo-Stift wurde nicht gefunden.
Wenn er bereits angeschlossen ist, schließen Sie ihn erneut an.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>Der Mivo-Stift wurde getrennt. Schließen Sie ihn wieder an, um fortzufahren.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Buch löschen</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>„%1“ vom Stift löschen?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>Synchronisierung</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Server ausgelastet</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>Nicht genügend Speicherplatz</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Nicht genügend freier Speicherplatz zum Kopieren des Buchs </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Bitte löschen Sie einige Bücher, indem Sie sie auswählen und auf „Löschen“ drücken</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Fehler beim Entfernen der Dateien des Buchs </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Bitte versuchen Sie es später erneut</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Die Installation des Updates ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Das Stift-Update ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Erfolgreich</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Stift-Update abgeschlossen</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Bitte schließen Sie den Stift erneut an und starten Sie das Programm bei nächster Gelegenheit neu</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Stift-Update verfügbar</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>App-Update verfügbar</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Neu starten</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Belegt</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Bücher</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Serververbindung</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Stiftspeicher</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>Der Stift konnte nicht ausgeworfen werden.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Wird auf den Stift geschrieben…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Kann sicher entfernt werden</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Stift wird ausgeworfen…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Stift auswerfen</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Der Stift kann jetzt abgezogen werden.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>unter einer Minute</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1/%2 Buch</numerusform>
            <numerusform>%1/%2 Bücher</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>noch etwa %1 Min.</numerusform>
            <numerusform>noch etwa %1 Min.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>noch etwa %1 Std.</numerusform>
            <numerusform>noch etwa %1 Std.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>%1 Buch ist auf dem Stift.</numerusform>
            <numerusform>%1 Bücher sind auf dem Stift.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>%1 von %2 belegt, %3 frei</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Getaktete Verbindung</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Diese Verbindung ist getaktet und kann Kosten verursachen. Die wartenden Bücher jetzt herunterladen?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Bücher: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Größe: %1 MB</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Nicht jetzt</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Verfügbar</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Stift-Softwareversion</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Mivo-App-Version</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>Der Datenträgerdienst des Systems ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>Der Datenträgerdienst des Systems kennt das Laufwerk des Stifts nicht.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>Das System hat diesem Benutzer das Auswerfen des Stifts nicht erlaubt.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Ein anderes Programm verwendet den Stift noch.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>Der Datenträgerdienst des Systems antwortete: %1</translation>
    </message>
</context>
</TS>
