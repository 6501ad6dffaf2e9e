#pragma once

// Changes to one attribute of a start tag that the XML parser has already
// accepted, leaving every other byte of the tag as it was: the attribute's
// value is replaced where it stands, or the attribute is added at the end.

#include <QByteArray>
#include <QByteArrayView>

namespace nupera::xlsx {

// `tag` is a whole start tag, `<name …>` or `<name …/>`; `name` the
// attribute's qualified name as written (no namespace attributes here).
QByteArray withAttribute(const QByteArray& tag, QByteArrayView name, QByteArrayView escapedValue);
QByteArray withoutAttribute(const QByteArray& tag, QByteArrayView name);

// A start tag made into an empty element's tag (`<x a="1">` → `<x a="1"/>`).
QByteArray asEmptyElement(const QByteArray& tag);

}  // namespace nupera::xlsx
