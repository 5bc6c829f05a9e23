#pragma once

// What the main window's tests share: the window on a real pen volume (tmpfs) against the
// local book server, a slow fake MivoHWA, the compiled catalogues in English and the program's
// font. A test class derives from it and gets a freshly opened window in every test function.
#include "bookserver.h"
#include "penvolume.h"
#include "ui/tmainwidget.h"

#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <memory>

class PopupDialog;

class MainWidgetFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    template <typename T> T *child(const QString &name) const
    {
        T *found = mWindow->findChild<T *>(name);
        if (!found)
            qWarning("no child %s", qPrintable(name));
        return found;
    }
    QList<PopupDialog *> visiblePopups() const;
    // A new window in place of the open one; the saved place is kept.
    void reopenWindow();
    // A new window at its first place, as every test function starts.
    void openFreshWindow();
    void setEnglish();
    void chooseLanguage(const QString &locale);

    QTemporaryDir mWork;
    QTemporaryDir mCatalogue;
    std::unique_ptr<BookServer> mServer;
    TestSupport::PenVolume mPen;
    std::unique_ptr<TMainWidget> mWindow;
};
