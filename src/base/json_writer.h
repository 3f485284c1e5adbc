#pragma once

#include <QByteArray>
#include <QString>

namespace inkvale {

// Compact JSON text with keys in the order they are written. QJsonObject sorts its keys,
// and the stored forms promise a fixed key order, so elements write themselves through this.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    void key(QStringView name);

    void value(double number);
    void value(qint64 integer);
    void value(bool flag);
    void value(QStringView text);
    void null();

    template <typename T> void field(QStringView name, const T& v) {
        key(name);
        value(v);
    }

    const QByteArray& bytes() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    void separate();
    void beginScalar();

    QByteArray m_out;
    bool m_needComma = false;
};

// The compact text of any value that writes itself through a JsonWriter.
template <typename T> QByteArray toJsonText(const T& value) {
    JsonWriter w;
    value.writeJson(w);
    return w.take();
}

} // namespace inkvale
