#pragma once

#include <QList>
#include <QRectF>
#include <QRgb>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace inkvale {

class DisplayQuery;
class SettingsState;

// The opaque board behind the drawings while whiteboard mode is on: over the whole window, or
// only over the displays chosen in the settings. It asks for the displays only when the
// selection or the settings' display refresh count changes, never per frame.
class WhiteboardBackground : public QWidget {
    Q_OBJECT
public:
    WhiteboardBackground(SettingsState& settings, const DisplayQuery& displays, QWidget* parent);

    void setActive(bool active);
    void setColor(QRgb color);

    bool isActive() const { return m_active; }
    QRgb color() const { return m_color; }
    // How much of the board shows, 0 to 1; it fades for fadeMs whenever active changes.
    double boardOpacity() const { return m_opacity; }

    // One answer of the display query: a rectangle in window coordinates, or (none) the whole
    // window, which is what a failed or repaired query answers.
    struct BoardRect {
        std::optional<QRectF> rect;
        friend bool operator==(const BoardRect&, const BoardRect&) = default;
    };
    // The last query's answer; none before the first.
    const std::optional<QList<BoardRect>>& queryResult() const { return m_result; }

    // Stops the fade's clock at `ms` after it began, so tests can look at any frame without waiting.
    void setFadeTimeForTest(int ms);

    static constexpr int fadeMs = 200;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void chooseRects();
    QList<BoardRect> queryDisplays(const QStringList& selection);
    void rebuild();

    SettingsState& m_settings;
    const DisplayQuery& m_displays;

    std::optional<QList<BoardRect>> m_result;
    QStringList m_lastSelection;
    int m_lastRefreshCount = -1;

    // What the board paints: the whole widget, or these rectangles (possibly none).
    bool m_wholeWindow = false;
    QList<QRectF> m_areas;

    bool m_active = false;
    QRgb m_color = 0xFFFAFAFA;
    double m_opacity = 0.0;
    QVariantAnimation m_fade;
};

} // namespace inkvale
