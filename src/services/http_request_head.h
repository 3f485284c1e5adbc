#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace inkvale {

// The request line and header fields of one HTTP/1.x request, as sent (names keep their case).
struct HttpRequestHead {
    struct Field {
        QByteArray name;
        QByteArray value; // without the surrounding spaces
    };

    QByteArray method;
    QByteArray target;
    int versionMajor = 1;
    int versionMinor = 1;
    QList<Field> fields;

    // Every value of the fields with this name (names compare without regard to case).
    QList<QByteArray> values(QByteArrayView name) const;
    // Whether a comma-separated list in any field of this name holds the token (any case).
    bool hasToken(QByteArrayView name, QByteArrayView token) const;
};

// Reads a request head: everything before the blank line, without that "\r\n\r\n".
// Anything that is not a plain HTTP/1.x head (a bad request line, a field line without a name,
// folded lines, stray CR, LF or NUL) gives nothing.
std::optional<HttpRequestHead> parseHttpRequestHead(QByteArrayView head);

} // namespace inkvale
