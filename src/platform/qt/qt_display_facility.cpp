#include "platform/qt/qt_display_facility.h"

#include "platform/platform_error.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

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

constexpr int maxCoordinate = 32767;

Display toDisplay(const QScreen& screen, const QRect& geometry) {
    // Position and size both come from the full geometry: the position is where the display
    // starts on the virtual desktop, and pairing it with the free area's origin would shift the
    // display's rectangle by the height of a panel.
    Display d;
    d.id = displayId(screen.name());
    if (!screen.name().isEmpty())
        d.name = screen.name();
    d.size = QSizeF(geometry.size());
    d.visiblePosition = QPointF(geometry.topLeft());
    d.visibleSize = QSizeF(screen.availableGeometry().intersected(geometry).size());
    d.scaleFactor = screen.devicePixelRatio();
    return d;
}

} // namespace

QSize QtDisplayFacility::desktopSize(const QScreen& screen) const {
    if (m_desktopSize) {
        const QSize size = m_desktopSize();
        if (size.isValid() && !size.isEmpty())
            return size;
    }
    return screen.virtualSize();
}

Display QtDisplayFacility::toDisplay(const QScreen& screen) const {
    const QRect shown = shownPart(screen.geometry(), desktopSize(screen));
    return inkvale::toDisplay(screen, shown.isEmpty() ? screen.geometry() : shown);
}

QRect QtDisplayFacility::shownPart(const QRect& geometry, const QSize& desktop) {
    QRect shown = geometry;
    if (desktop.isValid() && !desktop.isEmpty())
        shown &= QRect(QPoint(0, 0), desktop);
    return shown & QRect(-maxCoordinate, -maxCoordinate, 2 * maxCoordinate, 2 * maxCoordinate);
}

QtDisplayFacility::QtDisplayFacility(std::function<QSize()> desktopSize)
    : m_watch(std::make_unique<QObject>()), m_desktopSize(std::move(desktopSize)) {
    auto* app = qGuiApp;
    if (!app)
        return;
    m_settle = new QTimer(m_watch.get());
    m_settle->setSingleShot(true);
    m_settle->setInterval(0);
    QObject::connect(m_settle, &QTimer::timeout, m_watch.get(), [this] {
        if (m_handler)
            m_handler();
    });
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
    if (m_settle)
        m_settle->start();
}

void QtDisplayFacility::onDisplaysChanged(std::function<void()> handler) const {
    m_handler = std::move(handler);
}

QList<Display> QtDisplayFacility::allDisplays() const {
    QList<Display> displays;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Nothing of it on the screen area: no window can show anything there.
        if (shownPart(screen->geometry(), desktopSize(*screen)).isEmpty())
            continue;
        displays.append(toDisplay(*screen));
    }
    if (displays.isEmpty() && QGuiApplication::primaryScreen())
        displays.append(toDisplay(*QGuiApplication::primaryScreen()));
    return displays;
}

Display QtDisplayFacility::primaryDisplay() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw PlatformError(QStringLiteral("no display is connected"));
    return toDisplay(*screen);
}

} // namespace inkvale
