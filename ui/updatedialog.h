#pragma once

#include "ground/tversioninfo.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class UpdateDialog;
}

// Describes one update offer (version, date, size, features), shows the progress of a running
// update and starts it. Created once by the main window, which retranslates it. GUI thread.
class UpdateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateDialog(QWidget *parent = nullptr);
    ~UpdateDialog() override;

    void setVersionInfo(TVersionInfo info);
    TVersionInfo versionInfo() const { return mInfo; }
    void setDownloadProgress(qlonglong received, qlonglong total);
    void hideProgress();
    // The running update ended (either way): another one may be started.
    void updateFinished();
    bool updateRunning() const { return mUpdateRunning; }
    void retranslate();

signals:
    void updateClicked(TVersionInfo info);

private slots:
    void updateButtonClicked();

private:
    void refreshText();
    void refreshButton();

    std::unique_ptr<Ui::UpdateDialog> mUi;
    TVersionInfo mInfo;
    bool mUpdateRunning = false;
};
