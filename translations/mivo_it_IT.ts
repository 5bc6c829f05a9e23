<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Versione app Mivo:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Versione software penna:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Versione firmware penna:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Numero di serie penna:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Aggiorna Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Aggiorna penna</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>disponibile</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Apri la cartella del registro</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Sito web</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Elimina</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Titolo:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Autore:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Editore:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Versione:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Dimensione:</translation>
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
        <translation>Annulla</translation>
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
        <translation>Errore</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Caricamento di Mivo in corso</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Attendi</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo è già in esecuzione</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Errore interno di Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Impossibile trovare la penna Mivo.
Se è già collegata, prova a ricollegarla.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>La penna Mivo è stata scollegata, ricollegala per continuare.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Elimina libro</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>Vuoi eliminare «%1» dalla penna?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Elimina</translation>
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
        <translation>Sincronizzazione</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Connesso</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Server occupato</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>Spazio insufficiente</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Spazio libero insufficiente per copiare il libro </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Elimina alcuni libri selezionandoli e premendo Elimina</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>Impossibile scrivere il file %1.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Impossibile rimuovere i file del libro </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Riprova più tardi</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Installazione dell'aggiornamento non riuscita</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Aggiornamento della penna non riuscito</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Operazione riuscita</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Aggiornamento della penna completato</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Ricollega la penna e riavvia il programma appena possibile</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Aggiornamento della penna disponibile</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Aggiornamento dell'app disponibile</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Riavvia</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Usato</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Libero</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Connesso</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Libri</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Connessione al server</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Memoria della penna</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>Impossibile espellere la penna.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Scrittura sulla penna…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Scollegabile in sicurezza</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Espulsione della penna…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Espelli la penna</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Ora puoi scollegare la penna.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>%1 da scaricare</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>meno di un minuto</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 di %2 libro</numerusform>
            <numerusform>%1 di %2 libri</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>circa %1 min rimanente</numerusform>
            <numerusform>circa %1 min rimanenti</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>circa %1 ora rimanente</numerusform>
            <numerusform>circa %1 ore rimanenti</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>Sulla penna c'è %1 libro.</numerusform>
            <numerusform>Sulla penna ci sono %1 libri.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>%1 usati su %2, %3 liberi</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Connessione a consumo</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Questa connessione è a consumo e può costare denaro. Scaricare ora i libri in attesa?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Libri: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Dimensione: %1 MB</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Scarica</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Non ora</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Disponibile</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Versione software penna</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Versione app Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>Il servizio dei dischi del sistema non è disponibile.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>Il servizio dei dischi del sistema non riconosce l'unità della penna.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>Il sistema non ha consentito a questo utente di espellere la penna.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Un altro programma sta ancora usando la penna.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>Il servizio dei dischi del sistema ha risposto: %1</translation>
    </message>
</context>
</TS>
