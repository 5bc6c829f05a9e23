<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Mivo App version:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Pen Software version:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Pen Firmware version:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Pen Serial number:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Update Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Update Pen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>available</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Open the log folder</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Author:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Publisher:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Size:</translation>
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
        <translation>Cancel</translation>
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
        <translation>Mivo is loading</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo is already running</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Internal Mivo error</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Could not find Mivo pen.
If it is already connected, try to reconnect.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>Mivo pen has been disconnected, reconnect it to continue.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Delete book</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>Delete “%1” from the pen?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Delete</translation>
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
        <translation>Synchronizing</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Server busy</translation>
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
        <translation>Not enough space</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Not enough free space to copy book </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Please delete some books by selecting them and pressing Delete</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>File %1 can not be written.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Could not remove files for book </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Please try again later</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Update installation failed</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Pen update failed</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Pen update complete</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Please reconnect the pen and restart at your earliest convenience</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Pen update available</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>App update available</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Used</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Books</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Server connection</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Pen storage</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>The pen could not be ejected.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Writing to the pen…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Safe to unplug</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Ejecting the pen…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Eject the pen</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>The pen can be unplugged now.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>%1 to fetch</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>less than a minute left</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 of %2 book</numerusform>
            <numerusform>%1 of %2 books</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>about %1 min left</numerusform>
            <numerusform>about %1 min left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>about %1 h left</numerusform>
            <numerusform>about %1 h left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>%1 book is on the pen.</numerusform>
            <numerusform>%1 books are on the pen.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>%1 used of %2, %3 free</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Metered connection</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>This connection is metered and may cost money. Download the waiting books now?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Books: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Size: %1 MB</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Not now</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Available</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Pen SW Version</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Mivo App Version</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>The system's disk service is not available.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>The system's disk service does not know the pen's drive.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>The system did not allow this user to eject the pen.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Another program is still using the pen.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>The system's disk service answered: %1</translation>
    </message>
</context>
</TS>
