#include "platform/qt/qt_display_facility.h"

#include "platform/platform_error.h"

#include <QGuiApplication>
#include <QScreen>

namespace inkvale {
namespace {

// FNV-1a over the UTF-8 name, kept to 32 bits so the id survives a trip through a JSON number
// (a double) unchanged. qHash would do, but its value may change between Qt versions.
qint64 displayId(const QString& name) {
    quint32 hash = 2166136261u;
    for (const char c : name.toUtf8()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

Display toDisplay(const QScreen& screen) {
    // Position and size both come from the full geometry: the position is where the display
    // starts on the virtual desktop, and pairing it with the free area's origin would shift the
    // display's rectangle by the height of a panel.
    const QRect geometry = screen.geometry();
    Display d;
    d.id = displayId(screen.name());
    if (!screen.name().isEmpty())
        d.name = screen.name();
    d.size = QSizeF(geometry.size());
    d.visiblePosition = QPointF(geometry.topLeft());
    d.visibleSize = QSizeF(screen.availableGeometry().size());
    d.scaleFactor = screen.devicePixelRatio();
    return d;
}

} // namespace

QtDisplayFacility::QtDisplayFacility() : m_watch(std::make_unique<QObject>()) {
    auto* app = qGuiApp;
    if (!app)
        return;
    QObject::connect(app, &QGuiApplication::screenAdded, m_watch.get(), [this](QScreen* screen) {
        watchScreen(screen);
        notify();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, m_watch.get(), [this] { notify(); });
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

QtDisplayFacility::~QtDisplayFacility() = default;

void QtDisplayFacility::watchScreen(QScreen* screen) const {
    QObject::connect(screen, &QScreen::geometryChanged, m_watch.get(), [this] { notify(); });
}

void QtDisplayFacility::notify() const {
    if (m_handler)
        m_handler();
}

void QtDisplayFacility::onDisplaysChanged(std::function<void()> handler) const {
    m_handler = std::move(handler);
}

QList<Display> QtDisplayFacility::allDisplays() const {
    QList<Display> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.append(toDisplay(*screen));
    return displays;
}

Display QtDisplayFacility::primaryDisplay() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw PlatformError(QStringLiteral("no display is connected"));
    return toDisplay(*screen);
}

} // namespace inkvale
