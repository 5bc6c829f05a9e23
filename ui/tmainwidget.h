#pragma once

#include "tmainmanager.h"

#include <QPointer>
#include <QWidget>

class PopupDialog;
class TBookView;

// The program's single top-level window. For now a shell around the book grid: it owns the
// main manager (and through it every worker), shows the books, and turns the manager's
// suspension and notifications into popups. GUI thread.
class TMainWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TMainWidget(QWidget *parent = nullptr, const TMainManagerConfig &config = TMainManagerConfig());
    ~TMainWidget() override;

    TMainManager &mainManager() { return mMainManager; }
    void openLogLocation();

signals:
    void startMainManager();

public slots:
    void suspend(bool suspend, QString messageTitle = QString(), QString message = QString());
    void notification(TMainManagerNotificationType type, QString text);

private:
    TMainManager mMainManager;
    TBookView *mBookView;
    QPointer<PopupDialog> mSuspendPopup;
};
