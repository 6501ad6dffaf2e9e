// nupera-man-options: prints the options list of a program's Japanese manual
// page in roff, from the same option table that its --help and its parser
// use, so that the manual cannot list an option the program does not take.
//
// Usage: nupera-man-options nupera-convert|nupera-xls

#include "cli/command_line.h"
#include "cli/nupera_convert_options.h"
#include "cli/nupera_xls_arguments.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// roff takes a leading dot or quote as a request and a backslash as an escape.
QString roffText(QString text)
{
    text.replace(u'\\', QStringLiteral("\\e"));
    text.replace(u'-', QStringLiteral("\\-"));
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

QString roffOptions(const std::vector<nupera::cli::OptionDefinition>& options)
{
    QString roff;
    for (const nupera::cli::OptionDefinition& option : options) {
        roff += QStringLiteral(".TP\n");
        const QString name = QStringLiteral("\\-\\-") + roffText(option.name);
        if (option.takesValue())
            roff += QStringLiteral(".BI ") + name + QStringLiteral(" \" ") + roffText(option.valueName) +
                    QStringLiteral("\"\n");
        else
            roff += QStringLiteral(".B ") + name + u'\n';
        QString description = roffText(option.description);
        if (!description.endsWith(u'。'))
            description += u'。';
        roff += description + u'\n';
    }
    return roff;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("使い方: nupera-man-options nupera-convert|nupera-xls\n", stderr);
        return 2;
    }
    std::vector<nupera::cli::OptionDefinition> options;
    if (std::strcmp(argv[1], "nupera-convert") == 0) {
        options = nupera::convert::convertOptionDefinitions();
    } else if (std::strcmp(argv[1], "nupera-xls") == 0) {
        options = nupera::cli::setOptionDefinitions();
    } else {
        std::fprintf(stderr, "知らないプログラムです: %s\n", argv[1]);
        return 2;
    }
    const QByteArray roff = roffOptions(options).toUtf8();
    std::fwrite(roff.constData(), 1, std::size_t(roff.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
