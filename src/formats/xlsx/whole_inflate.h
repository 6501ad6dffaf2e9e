#pragma once

// A deflated entry inflated in one call into room for all of it: two to
// three times faster than inflating it as a stream, which matters for a
// worksheet of tens of megabytes. The stream must fill exactly the size the
// archive declares, no more and no less.

#include <QByteArray>
#include <QByteArrayView>

namespace nupera::xlsx {

enum class InflateOutcome { Whole, WrongSize, BadData };

// Inflates the raw deflate stream `deflated` into `into`, whose size is the
// one declared.
InflateOutcome inflateWhole(QByteArrayView deflated, QByteArray& into);

quint32 crc32Of(QByteArrayView bytes);

}  // namespace nupera::xlsx
