#pragma once

// A small address index with every shape the snapshot layout must carry; the
// snapshot tests and the snapshot fuzzer's seed both start from it.

#include "refdb/address_index.h"

namespace nupera::testing {

// Keys that share a start with the key before them and keys that do not,
// a key as long as the one before and a shorter one, an empty key, a key past
// the prefixes hashed in one pass, records shared by several keys, numbers a
// key and its address both end with, and flags of every sign and size.
inline refdb::AddressIndex sampleAddressIndex()
{
    refdb::AddressIndex index;
    index.addInTableOrder(u"札幌市中央区", QStringLiteral("0600000"), QStringLiteral("札幌市中央区"), 0);
    index.addInTableOrder(u"札幌市中央区旭ケ丘", QStringLiteral("0640941"), QStringLiteral("札幌市中央区旭ケ丘"), 0);
    index.addInTableOrder(u"札幌市中央区旭ヶ丘", QStringLiteral("0640941"), QStringLiteral("札幌市中央区旭ケ丘"), 0);
    index.addInTableOrder(u"札幌市", QStringLiteral("0600000"), QStringLiteral("札幌市中央区"), 0);
    index.addInTableOrder(u"虻田郡虻田町", QStringLiteral("0495600"), QStringLiteral("虻田郡洞爺湖町"), 1);
    index.addInTableOrder(u"", QStringLiteral("0000000"), QStringLiteral("空"), -1);
    index.addInTableOrder(QString(70, QChar(u'長')), QStringLiteral("0999999"), QStringLiteral("長い"),
                          qint64(1) << 40);
    index.addInTableOrder(u"虻田郡虻田町", QStringLiteral("0000001"), QStringLiteral("後の行"), 0);
    index.addInTableOrder(u"旭川市東旭川町豊田５", QStringLiteral("0788202"), QStringLiteral("旭川市東旭川町豊田５"),
                          0);
    index.addInTableOrder(u"旭川市東旭川町豊田５５", QStringLiteral("0781272"),
                          QStringLiteral("旭川市東旭川町豊田５５"), 0);
    index.addInTableOrder(u"東旭川町豊田１", QStringLiteral("0788202"), QStringLiteral("旭川市東旭川町豊田１"), 0);
    return index;
}

}  // namespace nupera::testing
