#include "formats/xlsx/byte_splice.h"

#include "formats/xlsx/package_parts.h"

#include <algorithm>

namespace nupera::xlsx {

void ByteSplice::replace(qsizetype begin, qsizetype end, QByteArray bytes)
{
    m_edits.push_back({begin, end, std::move(bytes), m_edits.size()});
}

void ByteSplice::appendChild(const XmlStart& start, qsizetype endBegin, QByteArray content)
{
    if (endBegin != start.begin) {
        insert(endBegin, std::move(content));
        return;
    }
    // `<x …/>`: the start tag's "/>" becomes ">", the content and the end tag follow.
    qsizetype slash = start.tagEnd - 2;
    const QByteArray name = qualified(start.name.prefix, start.name.local.toUtf8().constData());
    replace(slash, start.tagEnd, '>' + content + "</" + name + '>');
}

QByteArray ByteSplice::apply(const QByteArray& original) const
{
    std::vector<const Edit*> ordered;
    for (const Edit& edit : m_edits)
        ordered.push_back(&edit);
    std::sort(ordered.begin(), ordered.end(), [](const Edit* a, const Edit* b) {
        return a->begin != b->begin ? a->begin < b->begin : a->order < b->order;
    });
    QByteArray result;
    qsizetype size = original.size();
    for (const Edit* edit : ordered)
        size += edit->bytes.size() - (edit->end - edit->begin);
    result.reserve(size);
    qsizetype at = 0;
    for (const Edit* edit : ordered) {
        result.append(original.constData() + at, edit->begin - at);
        result.append(edit->bytes);
        at = std::max(at, edit->end);
    }
    result.append(original.constData() + at, original.size() - at);
    return result;
}

}  // namespace nupera::xlsx
