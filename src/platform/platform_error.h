#pragma once

#include <QString>

#include <stdexcept>

namespace inkvale {

// What a platform facility throws when the desktop refuses an operation. The caller that can
// recover catches it where the operation was started, logs one line and carries on.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

} // namespace inkvale
