<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Version de l'application Mivo :</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Version du logiciel du stylo :</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Version du micrologiciel du stylo :</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Numéro de série du stylo :</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Mettre à jour Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Mettre à jour le stylo</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>disponible</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Ouvrir le dossier du journal</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Site web</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Titre :</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Auteur :</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Éditeur :</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Version :</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Taille :</translation>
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
        <translation>Annuler</translation>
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
        <translation>Erreur</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Chargement de Mivo</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Veuillez patienter</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo est déjà en cours d'exécution</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Erreur interne de Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Stylo Mivo introuvable.
S'il est déjà connecté, essayez de le reconnecter.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>Le stylo Mivo a été déconnecté, reconnectez-le pour continuer.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Supprimer le livre</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>Supprimer « %1 » du stylo ?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Hors ligne</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>Synchronisation</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Serveur occupé</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>Espace insuffisant</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Espace libre insuffisant pour copier le livre </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Veuillez supprimer des livres en les sélectionnant puis en appuyant sur Supprimer</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>Impossible d'écrire le fichier %1.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Impossible de supprimer les fichiers du livre </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Veuillez réessayer plus tard</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Échec de l'installation de la mise à jour</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Échec de la mise à jour du stylo</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Opération réussie</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Mise à jour du stylo terminée</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Veuillez reconnecter le stylo et redémarrer le programme dès que possible</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Mise à jour du stylo disponible</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Mise à jour de l'application disponible</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Redémarrer</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Utilisé</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Libre</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Livres</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Connexion au serveur</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Mémoire du stylo</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>Le stylo n'a pas pu être éjecté.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Écriture sur le stylo…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Débranchement sans risque</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Éjection du stylo…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Éjecter le stylo</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Vous pouvez maintenant débrancher le stylo.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>%1 à télécharger</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>moins d'une minute</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 sur %2 livre</numerusform>
            <numerusform>%1 sur %2 livres</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>environ %1 min restante</numerusform>
            <numerusform>environ %1 min restantes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>environ %1 h restante</numerusform>
            <numerusform>environ %1 h restantes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>%1 livre est sur le stylo.</numerusform>
            <numerusform>%1 livres sont sur le stylo.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>%1 utilisés sur %2, %3 libres</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Connexion limitée</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Cette connexion est limitée et peut être payante. Télécharger maintenant les livres en attente ?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Livres : %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Taille : %1 Mo</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Plus tard</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Disponible</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Version du logiciel du stylo</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Version de l'application Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>Le service de disques du système n'est pas disponible.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>Le service de disques du système ne connaît pas le lecteur du stylo.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>Le système n'a pas autorisé cet utilisateur à éjecter le stylo.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Un autre programme utilise encore le stylo.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>Le service de disques du système a répondu : %1</translation>
    </message>
</context>
</TS>
