/*
 * Builds the help page as a column of clickable rows, one for each entry of a fixed table.
 * Building a row turns its path into a full address through web::productPage, and its click hands
 * that address to the opener taken from the context. The rows keep no state beyond their texts,
 * icon and look, and paint themselves from these.
 */
#include "ui/settings/section_card.h"
#include "ui/settings/settings_icons.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/web_addresses.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace inkvale {

namespace {

// A rounded box with an accent icon, a title, a grey subtitle and a chevron; a click opens its page.
class HelpRow : public QAbstractButton {
public:
    HelpRow(SettingsIcon icon, const QString& title, const QString& subtitle, const SettingsLook& look)
        : m_icon(icon), m_subtitle(subtitle), m_look(look) {
        setText(title);
        setObjectName(title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(60);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse()
        // choice in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_look.line(), 1));
        p.setBrush(underMouse() ? m_look.hoverFill() : m_look.cardBackground());
        // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole line inside
        // the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.drawPixmap(QPointF(16, (height() - 22) / 2.0),
                     settingsIconPixmap(m_icon, m_look.accentColor(), 22, devicePixelRatioF()));
        p.setFont(settingsFont(12, 600));
        p.setPen(m_look.text());
        // The text box ends at 52 + width() - 90 = width() - 38, which leaves 6 pixels before the
        // chevron at width() - 32.
        p.drawText(QRectF(52, 10, width() - 90, 20), Qt::AlignLeft | Qt::AlignVCenter, text());
        p.setFont(settingsFont(10));
        p.setPen(m_look.grey());
        p.drawText(QRectF(52, 30, width() - 90, 18), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
        p.drawPixmap(QPointF(width() - 32, (height() - 16) / 2.0),
                     settingsIconPixmap(SettingsIcon::chevronRight, m_look.grey(), 16, devicePixelRatioF()));
    }

private:
    SettingsIcon m_icon;
    QString m_subtitle;
    SettingsLook m_look;
};

} // namespace

QWidget* makeHelpTab(SettingsPageContext& context) {
    struct Row {
        SettingsIcon icon;
        const char* title;
        const char* subtitle;
        const char* path;
    };
    static const Row rows[] = {
        {SettingsIcon::book, "User Guide", "Learn how to use Inkvale", "/user-guide"},
        {SettingsIcon::question, "FAQ", "Frequently asked questions", "/#faq"},
        {SettingsIcon::headset, "Contact Support", "Get help with any issues", "/contact-support"},
        {SettingsIcon::document, "EULA", "Read our End User License Agreement", "/eula"},
    };
    auto* page = tabColumn();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // Copied so that the click handlers hold their own function and need no reference to the
    // context.
    const auto open = context.desktop.openUrl;
    for (const Row& row : rows) {
        auto* button = new HelpRow(row.icon, QString::fromUtf8(row.title), QString::fromUtf8(row.subtitle), context.look);
        const QUrl url = web::productPage(QString::fromUtf8(row.path));
        QObject::connect(button, &QAbstractButton::clicked, button, [open, url] {
            if (open)
                open(url);
        });
        // The row was made without a parent; adding it to the layout makes the page its owner.
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return page;
}

} // namespace inkvale
