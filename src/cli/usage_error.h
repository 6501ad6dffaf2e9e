#pragma once

#include <QString>

#include <stdexcept>

namespace nupera::cli {

// Wrong usage of a command-line tool: what is wrong, in Japanese. The tool
// prints it above its usage text and exits with status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(QString message) : std::runtime_error("usage error"), m_message(std::move(message)) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// What a tool prints for a usage error: the problem, a blank line, the usage text.
inline QString usageErrorText(const UsageError& error, const QString& usage)
{
    return error.message() + QStringLiteral("\n\n") + usage;
}

}  // namespace nupera::cli
