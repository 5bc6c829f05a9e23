<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ca_ES" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>Quant a</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Versió de l'aplicació Mivo:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Versió del programari del llapis:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Versió del microprogramari del llapis:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Número de sèrie del llapis:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Actualitza Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Actualitza el llapis</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>D'acord</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>disponible</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Obre la carpeta del registre</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Tanca</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Lloc web</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Suprimeix</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Títol:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Autor:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Editorial:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Versió:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Mida:</translation>
    </message>
</context>
<context>
    <name>PopupDialog</name>
    <message>
        <source>&amp;OK</source>
        <translation>D'acord</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Cancel·la</translation>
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
        <translation>Error</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>S'està carregant Mivo</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Espereu, si us plau</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo ja s'està executant</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Error intern de Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>No s'ha trobat el llapis Mivo.
Si ja està connectat, proveu de tornar-lo a connectar.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>El llapis Mivo s'ha desconnectat; torneu-lo a connectar per continuar.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Suprimeix el llibre</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>Voleu suprimir «%1» del llapis?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Suprimeix</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Fora de línia</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>S'està sincronitzant</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Connectat</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Servidor ocupat</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>No hi ha prou espai</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>No hi ha prou espai lliure per copiar el llibre </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Suprimiu alguns llibres seleccionant-los i prement Suprimeix</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>No es pot escriure el fitxer %1.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>No s'han pogut eliminar els fitxers del llibre </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Torneu-ho a provar més tard</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>La instal·lació de l'actualització ha fallat</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>L'actualització del llapis ha fallat</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Fet</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Actualització del llapis completada</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Torneu a connectar el llapis i reinicieu el programa tan aviat com pugueu</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Actualització del llapis disponible</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Actualització de l'aplicació disponible</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Reinicia</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Quant a</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Utilitzat</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Lliure</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Connectat</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Llibres</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Connexió amb el servidor</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Emmagatzematge del llapis</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>No s'ha pogut expulsar el llapis.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>S'està escrivint al llapis…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Es pot desconnectar amb seguretat</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>S'està expulsant el llapis…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Expulsa el llapis</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Ara ja podeu desconnectar el llapis.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>%1 per baixar</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>queda menys d'un minut</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 de %2 llibre</numerusform>
            <numerusform>%1 de %2 llibres</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>falta %1 min aprox.</numerusform>
            <numerusform>falten %1 min aprox.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>falta %1 h aprox.</numerusform>
            <numerusform>falten %1 h aprox.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>Hi ha %1 llibre al llapis.</numerusform>
            <numerusform>Hi ha %1 llibres al llapis.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>%1 utilitzats de %2, %3 lliures</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Connexió d'ús mesurat</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Aquesta connexió és d'ús mesurat i pot costar diners. Voleu baixar ara els llibres pendents?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Llibres: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Mida: %1 MB</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Baixa</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Ara no</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Actualitza</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Tanca</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Disponible</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Versió del programari del llapis</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Versió de l'aplicació Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>El servei de discs del sistema no està disponible.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>El servei de discs del sistema no reconeix la unitat del llapis.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>El sistema no ha permès a aquest usuari expulsar el llapis.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Un altre programa encara fa servir el llapis.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>El servei de discs del sistema ha respost: %1</translation>
    </message>
</context>
</TS>
