#pragma once

#include "app/tmainmanager.h"
#include "ground/tversioninfo.h"

#include <QObject>
#include <QPointer>

class AboutDialog;
class PopupDialog;
class QWidget;
class UpdateDialog;

// The main window's dialogs: the about dialog (versions, the pen's hardware facts, the log
// folder), the update dialog, the update offers that the title bar and both dialogs show, and
// the question before large downloads on a metered connection. The books are blurred behind
// an open dialog. The dialogs are the window's children, made when first opened. GUI thread.
class TMainDialogs : public QObject
{
    Q_OBJECT
public:
    // window: the dialogs' parent; books: blurred behind them; appOffer and penOffer: the
    // title bar's icons that offer an update.
    TMainDialogs(QWidget *window, QWidget *books, QWidget *appOffer, QWidget *penOffer,
                 TMainManager &manager);

    AboutDialog *aboutDialog() const { return mAboutDialog; }
    UpdateDialog *updateDialog() const { return mUpdateDialog; }
    TVersionInfo appUpdateInfo() const { return mAppUpdateInfo; }
    TVersionInfo penUpdateInfo() const { return mPenUpdateInfo; }
    void retranslate();

public slots:
    void openAboutDialog();
    void openSWUpdateDialog();
    void openCDFSUpdateDialog();
    void openUpdateDialog(TVersionInfo info);
    void receiveUpdate(TVersionInfo info);
    void updateProgress(qlonglong received, qlonglong total);
    void appUpdateFailed();
    void cdfsUpdateFinished(bool success);
    // On a metered connection: may the waiting books (bytes in all) be downloaded now?
    void askMeteredDownload(int books, qlonglong bytes);
    void hardwareInfoRead(const QString &firmwareVersion, const QString &serialNumber);
    // A reset dropped the work in flight, an update download with it: it may be started again.
    void resetDone();

signals:
    // An update's outcome, told in the window's popup.
    void notification(TMainManagerNotificationType type, QString text);

private:
    void applyBooksBlur(bool on);
    void updateAboutDialog(TVersionInfo info);
    void aboutMivoUpdateClicked();
    void aboutCDFSUpdateClicked();
    void fillUpdateDialog(TVersionInfo info);
    void openLogLocation();

    QWidget *mWindow;
    QWidget *mBooks;
    QWidget *mAppOffer;
    QWidget *mPenOffer;
    TMainManager &mMainManager;
    AboutDialog *mAboutDialog = nullptr;
    UpdateDialog *mUpdateDialog = nullptr;
    QPointer<PopupDialog> mMeteredQuestion;
    TVersionInfo mAppUpdateInfo;
    TVersionInfo mPenUpdateInfo;
    // The pen's hardware facts for the about dialog, once read.
    bool mHardwareKnown = false;
    QString mFirmwareVersion;
    QString mSerialNumber;
};
