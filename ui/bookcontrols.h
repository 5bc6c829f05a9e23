#pragma once

#include <QFrame>
#include <memory>

namespace Ui
{
class BookControls;
}
class QWidget;

// The infocard's right-hand panel: the rows Close, Website and Delete, each an icon with a
// caption. A press anywhere on a row emits that row's signal. GUI thread; a child of the card.
class BookControls : public QFrame
{
    Q_OBJECT
public:
    explicit BookControls(QWidget *parent = nullptr);
    ~BookControls() override;

    // The row widget named "Close", "Web" or "Delete".
    QWidget *row(const QString &name) const;
    // The rows in their order on the panel, hidden ones too.
    QList<QWidget *> rows() const;

signals:
    void closeSignal();
    void deleteSignal();
    void openWebSignal();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::BookControls> mUi;
};
