#include "tmainwidget.h"

#include "tlogger.h"

TMainWidget::TMainWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TMainWidget"));
    setWindowTitle(QStringLiteral("Mivo"));
    resize(1200, 600);
    setMinimumSize(40, 600);
    setStyleSheet(QStringLiteral("#TMainWidget {background-color: white;}"));
    emit startMainManager();
}

TMainWidget::~TMainWidget() = default;

void TMainWidget::openLogLocation()
{
    TLogger::instance()->openLogLocation();
}
