/*
 * Runs a Python script to fill a folder with files, then turns an entry's text into mouse events
 * on a list widget. Both click helpers find the entry by its exact text and aim at the centre of
 * its rectangle, so the list must be laid out with that entry in view. A missing entry fails the
 * running test through QVERIFY2, which returns from the helper alone: the calling test goes on to
 * its next line.
 */
#pragma once

// Workbooks for the window tests, written by make_workbooks.py into a
// temporary folder, and the clicks a user makes in the chooser's lists.

#include "gui/support/screenshots.h"

#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace nupera::test {

inline bool writeWorkbooks(const QString& folder, QString* failure)
{
    QProcess python;
    python.start(QStringLiteral(NUPERA_PYTHON),
                 {QStringLiteral(NUPERA_WORKBOOK_TEST_DIR "/make_workbooks.py"), folder});
    // False covers a program that never started as well as 120000 ms running out; the exit code
    // counts only once the script has finished.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        *failure = QString::fromLocal8Bit(python.readAllStandardError());
        return false;
    }
    return true;
}

inline QString nativePath(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

inline QListWidgetItem* entryNamed(QListWidget& list, const QString& text)
{
    // Of several entries with the same text the topmost is taken.
    const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

inline QStringList entryTexts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

inline void clickEntry(QListWidget& list, const QString& text, Qt::KeyboardModifiers modifiers = {})
{
    QListWidgetItem* entry = entryNamed(list, text);
    QVERIFY2(entry, qPrintable(QStringLiteral("no entry ") + text));
    // Item views take mouse events on their viewport, and visualItemRect is in the viewport's
    // coordinates.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(entry).center());
}

inline void doubleClickEntry(QListWidget& list, const QString& text)
{
    QListWidgetItem* entry = entryNamed(list, text);
    QVERIFY2(entry, qPrintable(QStringLiteral("no entry ") + text));
    // A double click arrives as a click, then the double click and its release.
    const QPoint centre = list.visualItemRect(entry).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, centre);
}

}  // namespace nupera::test
