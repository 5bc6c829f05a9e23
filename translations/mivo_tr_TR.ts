<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Mivo uygulama sürümü:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Kalem yazılım sürümü:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Kalem donanım yazılımı sürümü:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Kalem seri numarası:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Mivo'yu güncelle</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Kalemi güncelle</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>mevcut</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Günlük klasörünü aç</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Kapat</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Web sitesi</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Sil</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Başlık:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Yazar:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Yayıncı:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Sürüm:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Boyut:</translation>
    </message>
</context>
<context>
    <name>PopupDialog</name>
    <message>
        <source>&amp;OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>İptal</translation>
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
        <translation>Hata</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Mivo yükleniyor</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Lütfen bekleyin</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo zaten çalışıyor</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Mivo iç hatası</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Mivo kalemi bulunamadı.
Zaten bağlıysa yeniden bağlamayı deneyin.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>Mivo kaleminin bağlantısı kesildi, devam etmek için yeniden bağlayın.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Kitabı sil</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>“%1” kalemden silinsin mi?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Sil</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Çevrimdışı</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>Eşitleniyor</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Bağlı</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Sunucu meşgul</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Hata</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>Yetersiz alan</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Şu kitabı kopyalamak için yeterli boş alan yok: </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Lütfen bazı kitapları seçip Sil düğmesine basarak silin</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>%1 dosyası yazılamıyor.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Şu kitabın dosyaları kaldırılamadı: </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Lütfen daha sonra tekrar deneyin</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Güncelleme yüklenemedi</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Kalem güncellemesi başarısız oldu</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Başarılı</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Kalem güncellemesi tamamlandı</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Lütfen kalemi yeniden bağlayın ve ilk fırsatta programı yeniden başlatın</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Kalem güncellemesi mevcut</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Uygulama güncellemesi mevcut</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Yeniden başlat</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Kullanılan</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Boş</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Bağlı</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Kitaplar</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Dil</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Sunucu bağlantısı</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Kalem belleği</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>Kalem çıkarılamadı.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Kaleme yazılıyor…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Güvenle çıkarılabilir</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Kalem çıkarılıyor…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Kalemi çıkar</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Kalemi şimdi çıkarabilirsiniz.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>%1 indirilecek</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>bir dakikadan az kaldı</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1/%2 kitap</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>yaklaşık %1 dk kaldı</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>yaklaşık %1 sa kaldı</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>Kalemde %1 kitap var.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>%2 alanın %1 kadarı kullanılıyor, %3 boş</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Sınırlı bağlantı</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Bu bağlantı sınırlı ve ücretli olabilir. Bekleyen kitaplar şimdi indirilsin mi?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Kitaplar: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Boyut: %1 MB</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>İndir</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Şimdi değil</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Güncelle</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Kapat</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Mevcut</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Kalem yazılım sürümü</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Mivo uygulama sürümü</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>Sistemin disk hizmeti kullanılamıyor.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>Sistemin disk hizmeti kalemin sürücüsünü tanımıyor.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>Sistem bu kullanıcının kalemi çıkarmasına izin vermedi.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Başka bir program hâlâ kalemi kullanıyor.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>Sistemin disk hizmeti yanıt verdi: %1</translation>
    </message>
</context>
</TS>
