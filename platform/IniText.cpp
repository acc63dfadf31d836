#include "platform/IniText.h"

#include <QList>

namespace korvane {

namespace {

// The value with its escapes replaced; quotes only group, and a comma outside
// them makes the value a list.
std::optional<QString> Unescape(const QString& raw) {
    QString value;
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && i + 1 < raw.size()) {
            const QChar next = raw[++i];
            value += next == u'n'   ? QChar(u'\n')
                     : next == u'r' ? QChar(u'\r')
                     : next == u't' ? QChar(u'\t')
                                    : next;
        } else if (c == u',' && !quoted) {
            return std::nullopt;
        } else {
            value += c;
        }
    }
    return value;
}

}  // namespace

std::optional<QString> IniString(const QByteArray& text, const QString& section,
                                 const QString& key) {
    std::optional<QString> found;
    bool inSection = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            inSection = line.endsWith(u']') && line.mid(1, line.size() - 2).trimmed() == section;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0 || line.left(equals).trimmed() != key) continue;
        const QString raw = line.mid(equals + 1).trimmed();
        found = raw.startsWith(u'@') ? std::nullopt : Unescape(raw);
    }
    return found;
}

}  // namespace korvane
