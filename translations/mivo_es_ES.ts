<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Versión de la aplicación Mivo:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Versión del software del lápiz:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Versión del firmware del lápiz:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Número de serie del lápiz:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Actualizar Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Actualizar lápiz</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>disponible</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Abrir la carpeta del registro</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Sitio web</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Eliminar</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Título:</translation>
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
        <translation>Versión:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Tamaño:</translation>
    </message>
</context>
<context>
    <name>PopupDialog</name>
    <message>
        <source>&amp;OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Cancelar</translation>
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
        <translation>Cargando Mivo</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Espere, por favor</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo ya se está ejecutando</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Error interno de Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>No se encontró el lápiz Mivo.
Si ya está conectado, intente volver a conectarlo.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>El lápiz Mivo se ha desconectado; vuelva a conectarlo para continuar.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Eliminar libro</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>¿Quiere eliminar «%1» del lápiz?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Eliminar</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Sin conexión</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>Sincronizando</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Servidor ocupado</translation>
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
        <translation>Espacio insuficiente</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>No hay suficiente espacio libre para copiar el libro </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Elimine algunos libros seleccionándolos y pulsando Eliminar</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>No se puede escribir el archivo %1.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>No se pudieron eliminar los archivos del libro </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Inténtelo de nuevo más tarde</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Error al instalar la actualización</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Error al actualizar el lápiz</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Operación completada</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Actualización del lápiz completada</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Vuelva a conectar el lápiz y reinicie el programa lo antes posible</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Actualización del lápiz disponible</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Actualización de la aplicación disponible</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Usado</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Libre</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Libros</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Conexión con el servidor</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Almacenamiento del lápiz</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>No se ha podido expulsar el lápiz.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Escribiendo en el lápiz…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Ya se puede desconectar</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Expulsando el lápiz…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Expulsar el lápiz</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Ya puede desconectar el lápiz.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>faltan %1</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>menos de un minuto</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 de %2 libro</numerusform>
            <numerusform>%1 de %2 libros</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>queda %1 min aprox.</numerusform>
            <numerusform>quedan %1 min aprox.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>queda %1 h aprox.</numerusform>
            <numerusform>quedan %1 h aprox.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>Hay %1 libro en el lápiz.</numerusform>
            <numerusform>Hay %1 libros en el lápiz.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>%1 usados de %2, %3 libres</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Conexión de uso medido</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Esta conexión es de uso medido y puede costar dinero. ¿Descargar ahora los libros pendientes?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Libros: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Tamaño: %1 MB</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Ahora no</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Disponible</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Versión del software del lápiz</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Versión de la aplicación Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>El servicio de discos del sistema no está disponible.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>El servicio de discos del sistema no reconoce la unidad del lápiz.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>El sistema no ha permitido a este usuario expulsar el lápiz.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Otro programa todavía está usando el lápiz.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>El servicio de discos del sistema respondió: %1</translation>
    </message>
</context>
</TS>
