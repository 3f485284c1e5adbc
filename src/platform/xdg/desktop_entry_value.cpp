#include "platform/xdg/desktop_entry_value.h"

#include <algorithm>

namespace inkvale {
namespace {

// Quoting is decided by what is safe rather than by the list of reserved characters: a
// character no launcher treats specially needs no quotes, and quoting anything else costs
// nothing.
bool isPlainPathCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           QStringView(u"/._-+,:@").contains(c);
}

} // namespace

QString desktopEntryStringValue(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\t')
            out += u"\\t";
        else if (c == u'\r')
            out += u"\\r";
        else if (c == u' ' && i == 0)
            out += u"\\s";
        else
            out += c;
    }
    return out;
}

QString desktopEntryExecValue(const QString& program) {
    const bool plain =
        !program.isEmpty() && std::all_of(program.begin(), program.end(), isPlainPathCharacter);
    QString argument;
    if (plain) {
        argument = program;
    } else {
        argument = u'"';
        for (const QChar c : program) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                argument += u'\\';
            if (c == u'%')
                argument += u'%';
            argument += c;
        }
        argument += u'"';
    }
    return desktopEntryStringValue(argument);
}

} // namespace inkvale
