#pragma once

// What a check of the postal codes a list already has reads from the
// reference database: which codes Japan Post lists, for which towns, and
// which are a business's own code, for which address.

#include <QHash>
#include <QList>
#include <QString>

namespace nupera::refdb {

struct TownOfCode {
    QString municipality;
    QString town;  // as Japan Post writes it, note included; empty: the municipality itself
};

struct BusinessOfCode {
    QString municipality;
    QString town;
    QString street;
    QString name;
    QString townCode;  // the code the business's address gets
    QString townKey;   // the town in the keys' normal form, without 字 or 大字
};

struct PostalCheckTables {
    QHash<QString, QList<TownOfCode>> townsByCode;
    QHash<QString, QList<BusinessOfCode>> businessesByCode;
};

}  // namespace nupera::refdb
