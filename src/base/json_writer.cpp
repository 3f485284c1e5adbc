#include "base/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace inkvale {

void JsonWriter::separate() {
    if (m_needComma)
        m_out.append(',');
}

void JsonWriter::beginScalar() {
    separate();
    m_needComma = true;
}

void JsonWriter::beginObject() {
    separate();
    m_out.append('{');
    m_needComma = false;
}

void JsonWriter::endObject() {
    m_out.append('}');
    m_needComma = true;
}

void JsonWriter::beginArray() {
    separate();
    m_out.append('[');
    m_needComma = false;
}

void JsonWriter::endArray() {
    m_out.append(']');
    m_needComma = true;
}

void JsonWriter::key(QStringView name) {
    value(name);
    m_out.append(':');
    m_needComma = false;
}

void JsonWriter::value(double number) {
    beginScalar();
    // JSON has no NaN or infinity; writing one would make the whole file unreadable,
    // so a non-finite coordinate is stored as 0.
    if (!std::isfinite(number))
        number = 0.0;
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, number);
    QByteArrayView text(buf, res.ptr - buf);
    m_out.append(text);
    // Keep a visible fraction so that doubles stay doubles for readers that care.
    if (text.indexOf('.') < 0 && text.indexOf('e') < 0)
        m_out.append(".0");
}

void JsonWriter::value(qint64 integer) {
    beginScalar();
    m_out.append(QByteArray::number(integer));
}

void JsonWriter::value(bool flag) {
    beginScalar();
    m_out.append(flag ? "true" : "false");
}

void JsonWriter::null() {
    beginScalar();
    m_out.append("null");
}

void JsonWriter::value(QStringView text) {
    beginScalar();
    m_out.append('"');
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '"':
            m_out.append("\\\"");
            break;
        case '\\':
            m_out.append("\\\\");
            break;
        case '\n':
            m_out.append("\\n");
            break;
        case '\r':
            m_out.append("\\r");
            break;
        case '\t':
            m_out.append("\\t");
            break;
        case '\b':
            m_out.append("\\b");
            break;
        case '\f':
            m_out.append("\\f");
            break;
        default:
            if (u < 0x20 || (u >= 0xD800 && u <= 0xDFFF)) {
                // Control characters must be escaped; surrogates are escaped one unit at a time so
                // that a lone half (which UTF-8 cannot hold) survives the round trip.
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(u));
                m_out.append(esc);
            } else if (u < 0x80) {
                m_out.append(char(u));
            } else {
                m_out.append(QString(c).toUtf8());
            }
        }
    }
    m_out.append('"');
}

} // namespace inkvale
