#pragma once

#include <QDialog>
#include <memory>

namespace Ui
{
class AboutDialog;
}
class THardwareFacts;

// The about dialog: the program's version, the pen's software and firmware versions and serial
// number, buttons for an offered program or pen update, the log icon and OK. Created once by the
// main window, which retranslates it. GUI thread.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    // hardware gives the pen software's version, read again whenever the dialog shows it.
    explicit AboutDialog(THardwareFacts &hardware, QWidget *parent = nullptr);
    ~AboutDialog() override;

    // Shows the four values again; an offer's note on a version line goes.
    void refreshVersions();
    void offerAppUpdate(const QString &version);
    void offerPenUpdate(const QString &version);
    // Ends the pen offer: after a pen update there is nothing left to offer.
    void withdrawPenUpdate();
    // The pen's firmware version and serial number come from a slow outside program, so they are
    // read off the GUI thread and handed in here; until then the dialog shows a placeholder.
    void setHardwareInfo(const QString &firmwareVersion, const QString &serialNumber);
    void retranslate();

    static QString pendingValue();

signals:
    void updateMivoClicked();
    void updateCDFSClicked();
    void openLogClicked();

private:
    THardwareFacts &mHardware;
    QString offerNote(const QString &local, const QString &version);
    void fitButtons();
    // The log folder as text beside its button; nothing when no log is open.
    void showLogFolder();
    static constexpr int LogFolderWidth = 260;

    std::unique_ptr<Ui::AboutDialog> mUi;
    bool mHardwareKnown = false;
    QString mFirmwareVersion;
    QString mSerialNumber;
    QString mAppOfferNote; // offered version shown on the program line, empty when none
    QString mPenOfferNote;
};
