#pragma once

// The book state machine on its own: one book's files in a given state, one event, and what
// the machine sends and does (in order) and the states it leaves. No threads, server or pen.
//
// A row's start is a list of tokens applied in order to a fresh record of book 7 (area en):
//   desc, desc:noscript    the description of edition 1 has been read (with or without script)
//   X=State                X is D, T, C or S (description, thumbnail, container, script)
//   X.pen, X.dl            the file lies in the book folder / was downloaded (run/5/<name>)
//   D.pen=ed1|noscript     the description on the pen is written: edition 1 with or without
//                          script (D.pen alone names a file that is not there)
//   X.cached=M, X.calc=M   cached / computed MD5 (T1, C1, S1, C2, S2 or Wrong)
//   X.gen=N, X.count=N     the file's current request and its request count
//   X.held, X.givenup      flags
//   edition, edition:noscript   a new edition (2) is being fetched: the book so far is kept
//   cacheonpen=C,T,S       what the pen's cache file holds; wanted, ready; nobook (no record)
//   cachewait=N            the edition's copies wait for the cache write of generation N
// Every effect is one line; every send starts with the request type or operation kind.
#include "library/tbookstatemachine.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

// The MD5s the rows name: edition 1 (T1, C1, S1); edition 2 shares the thumbnail (C2, S2).
inline const QString T1 = QString(32, QLatin1Char('a'));
inline const QString C1 = QString(32, QLatin1Char('b'));
inline const QString S1 = QString(32, QLatin1Char('c'));
inline const QString C2 = QString(32, QLatin1Char('e'));
inline const QString S2 = QString(32, QLatin1Char('f'));
inline const QString Wrong = QString(32, QLatin1Char('0'));

inline const QString Broken = QStringLiteral("cover broken");
inline const QString Default = QStringLiteral("cover pending");

// Rows of the table, added to the current data table (start, event, effects, after).
void addBookCheckRows();
void addEditionRows();

class TestBookStateMachine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void transitions_data();
    void transitions();

private:
    static void describe(TBook &book, int edition, bool script);
    void applyStart(const QString &start, TBook &book, bool &noBook) const;
    TBookEffects fire(TBookStateMachine &machine, const QString &event);
    QString relative(QString text) const;
    QStringList render(const TBookEffects &effects) const;
    static QString states(TBook &book, const QHash<TBookFileType, quint64> &generations);
    QString path(const QString &folder, TBookFileType type) const
    {
        return mRoot.filePath(folder + QLatin1Char('/') + bookFileName(7, QStringLiteral("en"), type));
    }

    QTemporaryDir mRoot;
    TBookStateMachine::Environment mEnvironment;
};
