#include "formats/xlsx/start_tag.h"

namespace nupera::xlsx {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct AttributeSpan {
    qsizetype begin = -1;       // the blank before the name
    qsizetype valueBegin = -1;  // just past the opening quote
    qsizetype valueEnd = -1;    // the closing quote
};

// The tag is well-formed XML, so names, '=' and quoted values follow one
// another with only blanks between them, and a value holds no quote of its own kind.
AttributeSpan findAttribute(const QByteArray& tag, QByteArrayView name)
{
    qsizetype at = 1;
    while (at < tag.size() && !isSpace(tag[at]) && tag[at] != '>' && tag[at] != '/')
        ++at;  // the element name
    while (at < tag.size()) {
        const qsizetype blank = at;
        while (at < tag.size() && isSpace(tag[at]))
            ++at;
        if (at >= tag.size() || tag[at] == '>' || tag[at] == '/')
            return {};
        const qsizetype nameBegin = at;
        while (at < tag.size() && tag[at] != '=' && !isSpace(tag[at]))
            ++at;
        const QByteArrayView found = QByteArrayView(tag).sliced(nameBegin, at - nameBegin);
        while (at < tag.size() && tag[at] != '"' && tag[at] != '\'')
            ++at;
        if (at >= tag.size())
            return {};
        const char quote = tag[at];
        const qsizetype valueBegin = at + 1;
        const qsizetype valueEnd = tag.indexOf(quote, valueBegin);
        if (valueEnd < 0)
            return {};
        if (found == name)
            return {blank, valueBegin, valueEnd};
        at = valueEnd + 1;
    }
    return {};
}

qsizetype tagClose(const QByteArray& tag)
{
    qsizetype close = tag.size() - 1;  // the '>'
    if (close > 0 && tag[close - 1] == '/')
        --close;
    while (close > 0 && isSpace(tag[close - 1]))
        --close;
    return close;
}

}  // namespace

QByteArray withAttribute(const QByteArray& tag, QByteArrayView name, QByteArrayView escapedValue)
{
    // Built in one buffer: a save writes this for every edited cell.
    const AttributeSpan span = findAttribute(tag, name);
    QByteArray changed;
    changed.reserve(tag.size() + name.size() + escapedValue.size() + 4);
    if (span.begin >= 0)
        return changed.append(tag.constData(), span.valueBegin)
            .append(escapedValue)
            .append(tag.constData() + span.valueEnd, tag.size() - span.valueEnd);
    const qsizetype close = tagClose(tag);
    return changed.append(tag.constData(), close)
        .append(' ')
        .append(name)
        .append("=\"")
        .append(escapedValue)
        .append('"')
        .append(tag.constData() + close, tag.size() - close);
}

QByteArray withoutAttribute(const QByteArray& tag, QByteArrayView name)
{
    const AttributeSpan span = findAttribute(tag, name);
    if (span.begin < 0)
        return tag;
    QByteArray changed = tag;
    return changed.remove(span.begin, span.valueEnd + 1 - span.begin);
}

QByteArray asEmptyElement(const QByteArray& tag)
{
    if (tag.endsWith("/>"))
        return tag;
    return tag.left(tag.size() - 1) + "/>";
}

}  // namespace nupera::xlsx
