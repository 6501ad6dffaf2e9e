#pragma once

// Shared helpers of the workbook engine's tests.

#include "formats/xls/workbook.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace nupera::xls::test {

// A workbook the fixture scripts wrote.
QString fixture(const QString& name);
// A copy of a fixture in `folder`, to be edited.
QString copyOfFixture(const QTemporaryDir& folder, const QString& name);

QByteArray fileBytes(const QString& path);
// The Workbook stream inside a compound file.
QByteArray workbookStream(const QByteArray& file);

// Every sheet as "name rows x columns", then "row,column,kind,text" of each cell that holds a value.
QStringList everyCell(Workbook& workbook);

// The error number a call throws, 0 when it throws none.
template <typename Call>
int errorNumberOf(Call call)
{
    try {
        call();
    } catch (const Error& error) {
        EXPECT_FALSE(error.description().isEmpty());
        return error.number();
    }
    return 0;
}

}  // namespace nupera::xls::test
