#pragma once

#include <QWidget>

// The program's single top-level window. For now a shell with the window's fixed title and
// size that owns the start of the program's machinery; GUI thread.
class TMainWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TMainWidget(QWidget *parent = nullptr);
    ~TMainWidget() override;

    void openLogLocation();

signals:
    void startMainManager();
};
