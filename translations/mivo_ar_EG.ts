<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_EG" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>إصدار تطبيق Mivo:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>إصدار برنامج القلم:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>إصدار البرنامج الثابت للقلم:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>الرقم التسلسلي للقلم:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>تحديث Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>تحديث القلم</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>موافق</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>متاح</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>فتح مجلد السجل</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>الموقع</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>حذف</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>العنوان:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>المؤلف:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>الناشر:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>الإصدار:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>الحجم:</translation>
    </message>
</context>
<context>
    <name>PopupDialog</name>
    <message>
        <source>&amp;OK</source>
        <translation>موافق</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>إلغاء</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <comment>Translate this string to the string &apos;LTR&apos; in left-to-right languages or to &apos;RTL&apos; in right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.</comment>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>&amp;Error</source>
        <translation>خطأ</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>جارٍ تحميل Mivo</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>يرجى الانتظار</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>يعمل Mivo بالفعل</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>خطأ داخلي في Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>تعذر العثور على قلم Mivo.
إذا كان متصلاً بالفعل، فحاول إعادة توصيله.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>تم فصل قلم Mivo، أعد توصيله للمتابعة.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>حذف الكتاب</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>هل تريد حذف «%1» من القلم؟</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>حذف</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>غير متصل</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>جارٍ المزامنة</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>متصل</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>الخادم مشغول</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>خطأ</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>لا توجد مساحة كافية</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>لا توجد مساحة خالية كافية لنسخ الكتاب </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>يرجى حذف بعض الكتب عن طريق تحديدها والضغط على حذف</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>تعذرت كتابة الملف %1.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>تعذرت إزالة ملفات الكتاب </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>يرجى المحاولة مرة أخرى لاحقًا</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>فشل تثبيت التحديث</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>فشل تحديث القلم</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>تم بنجاح</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>اكتمل تحديث القلم</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>يرجى إعادة توصيل القلم وإعادة تشغيل البرنامج في أقرب وقت ممكن</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>يتوفر تحديث للقلم</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>يتوفر تحديث للتطبيق</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>إعادة التشغيل</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>المُستخدَم</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>المتاح</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>متصل</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>الكتب</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>الاتصال بالخادم</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>ذاكرة القلم</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>تعذر إخراج القلم.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>جارٍ الكتابة على القلم…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>يمكن فصل القلم بأمان</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>جارٍ إخراج القلم…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>إخراج القلم</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>يمكنك الآن فصل القلم.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>المتبقي للتنزيل: %1</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>أقل من دقيقة متبقية</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 من %2 كتاب</numerusform>
            <numerusform>%1 من %2 كتاب</numerusform>
            <numerusform>%1 من %2 كتابين</numerusform>
            <numerusform>%1 من %2 كتب</numerusform>
            <numerusform>%1 من %2 كتابًا</numerusform>
            <numerusform>%1 من %2 كتاب</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>متبقٍ نحو %1 دقيقة</numerusform>
            <numerusform>متبقٍ نحو %1 دقيقة</numerusform>
            <numerusform>متبقٍ نحو %1 دقيقة</numerusform>
            <numerusform>متبقٍ نحو %1 دقائق</numerusform>
            <numerusform>متبقٍ نحو %1 دقيقة</numerusform>
            <numerusform>متبقٍ نحو %1 دقيقة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>متبقٍ نحو %1 ساعة</numerusform>
            <numerusform>متبقٍ نحو %1 ساعة</numerusform>
            <numerusform>متبقٍ نحو %1 ساعة</numerusform>
            <numerusform>متبقٍ نحو %1 ساعات</numerusform>
            <numerusform>متبقٍ نحو %1 ساعة</numerusform>
            <numerusform>متبقٍ نحو %1 ساعة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>على القلم %1 كتاب.</numerusform>
            <numerusform>على القلم %1 كتاب.</numerusform>
            <numerusform>على القلم %1 كتاب.</numerusform>
            <numerusform>على القلم %1 كتب.</numerusform>
            <numerusform>على القلم %1 كتابًا.</numerusform>
            <numerusform>على القلم %1 كتاب.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>%1 مستخدم من %2، %3 متاح</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>اتصال محدود</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>هذا الاتصال محدود وقد يكلّف مالًا. هل تريد تنزيل الكتب المنتظرة الآن؟</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>الكتب: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>الحجم: %1 ميغابايت</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>تنزيل</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>ليس الآن</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>تحديث</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>متاح</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>إصدار برنامج القلم</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>إصدار تطبيق Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>خدمة الأقراص في النظام غير متاحة.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>لا تعرف خدمة الأقراص في النظام محرك القلم.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>لم يسمح النظام لهذا المستخدم بإخراج القلم.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>لا يزال برنامج آخر يستخدم القلم.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>أجابت خدمة الأقراص في النظام: %1</translation>
    </message>
</context>
</TS>
