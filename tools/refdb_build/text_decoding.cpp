/*
 * Decodes the bytes as UTF-8 and turns to CP932 through iconv only when that fails. UTF-8 goes
 * first because its strict byte patterns expose text in another encoding.
 */
#include "refdb_build/text_decoding.h"

#include "base/error.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace nupera::refdb_build {
namespace {

// unique_ptr needs a pointer to own, so it holds a heap copy of the handle; both the conversion
// and that copy are released, also when decoding throws.
struct IconvCloser {
    void operator()(iconv_t* handle) const
    {
        iconv_close(*handle);
        delete handle;
    }
};

Error undecodable(const QString& fileName)
{
    return Error(ErrorCode::DatabaseDamaged,
                 QStringLiteral("%1 は UTF-8 でも Shift_JIS でも読めない文字を含んでいます。").arg(fileName));
}

QString decodeShiftJis(const QByteArray& bytes, const QString& fileName)
{
    iconv_t raw = iconv_open("UTF-8", "CP932");
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw Error(ErrorCode::DatabaseDamaged, QStringLiteral("Shift_JIS の変換表がこのシステムにありません。"));
    const std::unique_ptr<iconv_t, IconvCloser> converter(new iconv_t(raw));

    QByteArray input = bytes;
    // A one-byte half-width katakana takes three bytes in UTF-8.
    QByteArray output(input.size() * 3 + 16, Qt::Uninitialized);
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    if (iconv(*converter, &in, &inLeft, &out, &outLeft) == size_t(-1))
        throw undecodable(fileName);
    // outLeft counts the bytes iconv did not fill; this cuts off the uninitialised tail.
    output.truncate(output.size() - qsizetype(outLeft));
    return QString::fromUtf8(output);
}

}  // namespace

QString decodeJapanPostText(const QByteArray& bytes, const QString& fileName)
{
    // Stateless makes a sequence cut off at the end an error instead of waiting for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    return decodeShiftJis(bytes, fileName);
}

}  // namespace nupera::refdb_build
