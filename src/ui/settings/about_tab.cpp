/*
 * Builds the About page as one centred column: the turned product mark, the name and version, the
 * maker's mark, a pill for the product site, two round buttons and the privacy link. Whatever can
 * be clicked is a single button class that sizes and paints itself by shape, and one lambda ties
 * each button to its address. Pictures and colours are fixed while the page is built, so a new
 * theme or accent shows only because the panel builds the page again.
 */
#include "base/version.h"
#include "ui/settings/section_card.h"
#include "ui/settings/settings_icons.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/web_addresses.h"
#include "ui/toolbar/toolbar_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTransform>
#include <QVBoxLayout>

namespace inkvale {

namespace {

// The maker's mark: its name set in a rounded box, white in the dark theme and black in the light.
QByteArray makerLogoSvg(bool dark) {
    // One call to arg replaces each %1 in the drawing, so the box, the strokes and the lettering
    // share this colour.
    const QString ink = dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    return QStringLiteral(
               R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 28" width="120" height="28">)"
               R"(<rect x="1" y="1" width="26" height="26" rx="7" fill="none" stroke="%1" stroke-width="2"/>)"
               R"(<path d="M8 9h12M14 9v12" stroke="%1" stroke-width="2.4" stroke-linecap="round"/>)"
               R"(<text x="34" y="20" font-family="sans-serif" font-size="16" font-weight="700")"
               R"( fill="%1">tallwick</text></svg>)")
        .arg(ink)
        .toUtf8();
}

// A picture (or a pill, or a circle with an icon) that opens a page when clicked.
class LinkButton : public QAbstractButton {
public:
    enum class Shape { plain, pill, circle, text };
    // The size is settled here once, and paintEvent relies on it. The look is copied, so the
    // button needs nothing from the page context after it is built. The picture is moved into the
    // member first, which is why the body reads m_picture and not the parameter.
    LinkButton(Shape shape, QPixmap picture, const QString& text, const SettingsLook& look)
        : m_shape(shape), m_picture(std::move(picture)), m_look(look) {
        // Plain and circle buttons never draw this text; there it serves as the name that
        // accessibility tools read.
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint when the pointer enters or leaves; without it the underMouse() colours
        // could stay stale.
        setAttribute(Qt::WA_Hover);
        const qreal dpr = m_picture.devicePixelRatio();
        // A pixmap counts device pixels, widgets count logical ones: 240 x 56 at ratio 2 becomes
        // 120 x 28. The null picture of a text link gives 0 x 0.
        const QSize pictureSize = (QSizeF(m_picture.size()) / dpr).toSize();
        // For a pill with a 16 pixel icon the width is 16 + 24 + 10 = 50 plus the text. paintEvent
        // starts the text at 12 + 16 + 6 = 34, which leaves 16 on the right. Change the numbers in
        // both places together.
        if (shape == Shape::circle)
            setFixedSize(36, 36);
        else if (shape == Shape::pill)
            setFixedSize(pictureSize.width() + 24 +
                             QFontMetrics(settingsFont(12, 500)).horizontalAdvance(text) + 10,
                         32);
        else if (shape == Shape::text)
            setFixedSize(QFontMetrics(textFont()).horizontalAdvance(text) + 4, 20);
        else
            setFixedSize(pictureSize);
    }
    // Used for measuring and for painting alike, so the drawn words fit the width set in the
    // constructor.
    static QFont textFont() {
        QFont font = settingsFont(11);
        font.setUnderline(true);
        return font;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF pictureSize = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
        // Text and plain shapes return early, since neither has the outline and fill that the pill
        // and circle share below.
        if (m_shape == Shape::text) {
            p.setFont(textFont());
            p.setPen(underMouse() ? m_look.accentColor() : m_look.grey());
            p.drawText(rect(), Qt::AlignCenter, text());
            return;
        }
        if (m_shape == Shape::plain) {
            p.setOpacity(underMouse() ? 0.8 : 1.0);
            p.drawPixmap(QPointF(0, 0), m_picture);
            return;
        }
        p.setPen(QPen(m_look.line(), 1));
        p.setBrush(underMouse() ? m_look.hoverFill() : m_look.cardBackground());
        // A one pixel pen is centred on its path, so the box is drawn in by half a pixel to keep
        // the whole line inside the widget: a 36 wide circle spans 0.5 to 35.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_shape == Shape::circle) {
            p.drawEllipse(box);
            // An 18 pixel icon in the 36 pixel circle lands at 18 - 9 = 9 from the left and the
            // top.
            p.drawPixmap(box.center() - QPointF(pictureSize.width(), pictureSize.height()) / 2, m_picture);
            return;
        }
        // A radius of half the height turns the short sides into full half circles.
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.drawPixmap(QPointF(12, (height() - pictureSize.height()) / 2), m_picture);
        p.setFont(settingsFont(12, 500));
        p.setPen(m_look.text());
        p.drawText(QRectF(12 + pictureSize.width() + 6, 0, width(), height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    Shape m_shape;
    QPixmap m_picture;
    SettingsLook m_look;
};

} // namespace

// The product's mark turned half a turn, as the toolbar's handle shows it while open.
QPixmap aboutLogoPixmap(const SettingsLook& look, qreal devicePixelRatio) {
    const QPixmap upright =
        svgPixmap(getToolbarIconSvg(look.dark, look.accent).toUtf8(), QSize(48, 48), devicePixelRatio);
    QPixmap turned = upright.transformed(QTransform().rotate(180), Qt::SmoothTransformation);
    // Set explicitly so the turned picture keeps its logical size: 96 device pixels at ratio 2
    // still show as 48.
    turned.setDevicePixelRatio(upright.devicePixelRatio());
    return turned;
}

QWidget* makeAboutTab(SettingsPageContext& context) {
    const SettingsLook& look = context.look;
    // A copy, because the clicks come long after the context, a local of the panel's buildContent,
    // is gone.
    const auto open = context.desktop.openUrl;
    auto* page = tabColumn();
    // The cast holds because tabColumn gives its widget a QVBoxLayout; the spacing it set is
    // tightened here for this page.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->setSpacing(6);
    layout->addSpacing(12);
    const qreal dpr = page->devicePixelRatioF();

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("productLogo"));
    logo->setFixedSize(64, 64);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(aboutLogoPixmap(look, dpr));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(settingsLabel(QStringLiteral("Inkvale"), 18, 700, look.text()), 0, Qt::AlignHCenter);
    layout->addWidget(settingsLabel(QStringLiteral("Version ") + programVersion(), 12, 400, look.grey()), 0,
                      Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(settingsLabel(QStringLiteral("Made with \u2764\uFE0F by"), 10, 400, look.text()), 0,
                      Qt::AlignHCenter);

    // The button is also the connection's context object, so the connection ends with it. An empty
    // open function makes a click do nothing instead of throwing. The button is returned so that
    // the call can sit inside addWidget.
    const auto link = [open](QAbstractButton* button, const QUrl& url) {
        QObject::connect(button, &QAbstractButton::clicked, button, [open, url] {
            if (open)
                open(url);
        });
        return button;
    };
    auto* maker =
        new LinkButton(LinkButton::Shape::plain, svgPixmap(makerLogoSvg(look.dark), QSize(120, 28), dpr),
                       QStringLiteral("Tallwick"), look);
    maker->setObjectName(QStringLiteral("makerLogo"));
    layout->addWidget(link(maker, QUrl(web::makerSite)), 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    // The label is the host part of the same address the click opens, so the two cannot drift
    // apart.
    auto* site = new LinkButton(LinkButton::Shape::pill,
                                settingsIconPixmap(SettingsIcon::globe, look.accentColor(), 16, dpr),
                                QUrl(web::productSite).host(), look);
    site->setObjectName(QStringLiteral("productSite"));
    layout->addWidget(link(site, QUrl(web::productSite)), 0, Qt::AlignHCenter);

    // The circles get a widget of their own so that they are centred as a pair.
    auto* socials = new QWidget;
    auto* socialRow = new QHBoxLayout(socials);
    socialRow->setContentsMargins(0, 4, 0, 4);
    socialRow->setSpacing(12);
    auto* video = new LinkButton(LinkButton::Shape::circle,
                                 settingsIconPixmap(SettingsIcon::video, look.text(), 18, dpr),
                                 QStringLiteral("Video channel"), look);
    video->setObjectName(QStringLiteral("videoChannel"));
    video->setToolTip(QStringLiteral("Video channel"));
    auto* social = new LinkButton(LinkButton::Shape::circle,
                                  settingsIconPixmap(SettingsIcon::people, look.text(), 18, dpr),
                                  QStringLiteral("Community"), look);
    social->setObjectName(QStringLiteral("socialPage"));
    social->setToolTip(QStringLiteral("Community"));
    socialRow->addWidget(link(video, QUrl(web::videoChannel)));
    socialRow->addWidget(link(social, QUrl(web::socialPage)));
    layout->addWidget(socials, 0, Qt::AlignHCenter);

    auto* privacyButton =
        new LinkButton(LinkButton::Shape::text, QPixmap(), QStringLiteral("Privacy Policy"), look);
    privacyButton->setObjectName(QStringLiteral("privacyPolicy"));
    layout->addWidget(link(privacyButton, web::productPage(QStringLiteral("/privacy-policy"))), 0,
                      Qt::AlignHCenter);
    // Takes up the spare height, keeping the column at the top of a tall window.
    layout->addStretch(1);
    return page;
}

} // namespace inkvale
