/*
 * Splits the raw bytes of a request head into method, target, version and fields, and answers
 * lookups on the stored fields. The parser walks the head line by line: the first goes to
 * parseRequestLine, each later one is cut at its first colon, and a single bad line discards the
 * whole result. Pieces are checked as views into the caller's buffer and copied when stored, so
 * the result outlives that buffer.
 */
#include "services/http_request_head.h"

namespace inkvale {

namespace {

// RFC 9110 "tchar": what a method or a field name may be made of.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The view ends before the literal's terminating NUL, so a NUL byte is not taken for a token
    // character.
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Field values may hold any visible byte, spaces and tabs; never CR, LF, NUL or other controls.
bool isFieldValueChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Compared unsigned, so bytes from 0x80 up pass; as negative chars they would fall below 0x20.
    return u == '\t' || (u >= 0x20 && u != 0x7f);
}

QByteArrayView trimmedSpaces(QByteArrayView v) {
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
        v.chop(1);
    return v;
}

bool parseRequestLine(QByteArrayView line, HttpRequestHead& out) {
    const qsizetype firstSpace = line.indexOf(' ');
    if (firstSpace <= 0)
        return false;
    // For "GET / HTTP/1.1" the spaces are at 3 and 5, leaving a target of one byte. Two spaces in
    // a row give an empty target, refused below.
    const qsizetype secondSpace = line.indexOf(' ', firstSpace + 1);
    if (secondSpace < 0)
        return false;
    const QByteArrayView method = line.first(firstSpace);
    const QByteArrayView target = line.sliced(firstSpace + 1, secondSpace - firstSpace - 1);
    const QByteArrayView version = line.sliced(secondSpace + 1);
    if (!isToken(method) || target.isEmpty())
        return false;
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            return false;
    }
    // The size test comes first so that indexes 5 to 7 exist. It also refuses a third space, which
    // would end up in the version.
    if (version.size() != 8 || !version.startsWith("HTTP/") || !isDigit(version[5]) || version[6] != '.' ||
        !isDigit(version[7]))
        return false;
    out.method = method.toByteArray();
    out.target = target.toByteArray();
    out.versionMajor = version[5] - '0';
    out.versionMinor = version[7] - '0';
    return true;
}

} // namespace

QList<QByteArray> HttpRequestHead::values(QByteArrayView name) const {
    QList<QByteArray> found;
    for (const Field& f : fields) {
        if (QByteArrayView(f.name).compare(name, Qt::CaseInsensitive) == 0)
            found.append(f.value);
    }
    return found;
}

bool HttpRequestHead::hasToken(QByteArrayView name, QByteArrayView token) const {
    for (const QByteArray& value : values(name)) {
        QByteArrayView rest(value);
        while (true) {
            const qsizetype comma = rest.indexOf(',');
            const QByteArrayView part = comma < 0 ? rest : rest.first(comma);
            // With "keep-alive, Upgrade" the second part is " Upgrade", which matches "upgrade"
            // only once trimmed.
            if (trimmedSpaces(part).compare(token, Qt::CaseInsensitive) == 0)
                return true;
            if (comma < 0)
                break;
            rest = rest.sliced(comma + 1);
        }
    }
    return false;
}

std::optional<HttpRequestHead> parseHttpRequestHead(QByteArrayView head) {
    HttpRequestHead out;
    bool first = true;
    qsizetype pos = 0;
    // The "<=" gives an empty head, or one ending in "\r\n", a last empty line, which is then
    // refused.
    while (pos <= head.size()) {
        qsizetype end = head.indexOf("\r\n", pos);
        if (end < 0)
            end = head.size();
        const QByteArrayView line = head.sliced(pos, end - pos);
        pos = end + 2;
        if (first) {
            if (!parseRequestLine(line, out))
                return std::nullopt;
            first = false;
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A line starting with white space would continue the previous one (obsolete folding):
        // refused, as is a name with spaces before the colon.
        if (colon <= 0 || !isToken(line.first(colon)))
            return std::nullopt;
        const QByteArrayView value = line.sliced(colon + 1);
        // Only the pair "\r\n" ends a line, so a lone CR or LF is still in the value here and
        // refuses the head.
        for (char c : value) {
            if (!isFieldValueChar(c))
                return std::nullopt;
        }
        out.fields.append({line.first(colon).toByteArray(), trimmedSpaces(value).toByteArray()});
    }
    if (first)
        return std::nullopt;
    return out;
}

} // namespace inkvale
