#pragma once

#include <QDialog>
#include <memory>

namespace Ui
{
class PopupDialog;
}
class QCloseEvent;
class QKeyEvent;
class QTimer;

// Frameless message box with a title, a message and OK / OK+Cancel / no buttons, which can
// close itself after a time. It opens centred over the main window and moves by dragging its
// title. GUI thread only.
class PopupDialog : public QDialog
{
    Q_OBJECT
public:
    enum Mode { OkOnly = 0, OkCancel = 1, NoButtons = 2 };

    explicit PopupDialog(QWidget *parent = nullptr);
    ~PopupDialog() override;

    void setMode(int mode);
    int mode() const { return mMode; }
    void setTexts(const QString &title, const QString &message);
    // Where a dialog of size goes: centred over window, kept inside the available area.
    static QRect centredOver(const QSize &size, const QRect &window, const QRect &available);
    // Turns OK into the button of an action that cannot be undone, captioned confirmText:
    // Cancel takes the focus and is the default, so Return or Escape keep things as they are;
    // Return on the confirming button, once the user has moved the focus there, presses it.
    void setDestructive(const QString &confirmText);
    // Captions the two buttons of a question whose answers are not OK and Cancel.
    void setButtonTexts(const QString &okText, const QString &cancelText);
    // text set apart from the sentence around it for the reading direction (a first-strong
    // isolate): a Latin book title keeps an Arabic sentence in order, and the other way round.
    static QString isolate(const QString &text);

public slots:
    void show(int time);
    int exec(int time);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void startTimer(int time);
    void centre();

    std::unique_ptr<Ui::PopupDialog> mUi;
    QTimer *mTimer = nullptr;
    int mMode = OkOnly;
};
