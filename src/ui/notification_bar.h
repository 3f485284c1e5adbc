#pragma once

#include "ui/notification_bar_host.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace inkvale {

// A dark bar with a line of text and an optional action on the right, drawn by itself.
class NotificationBarWidget : public QWidget {
    Q_OBJECT
public:
    NotificationBarWidget(const QString& text, const std::optional<QString>& actionLabel, QWidget* parent);
    QRect actionRect() const;

signals:
    void actionPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_text;
    std::optional<QString> m_actionLabel;
};

// The overlay's notification bars: one at a time, at the bottom centre of the primary display.
class NotificationBars : public QObject, public NotificationBarHost {
    Q_OBJECT
public:
    explicit NotificationBars(QWidget* parent);
    ~NotificationBars() override;

    void showBar(NotificationBarContent bar, std::function<void()> onClosed) override;
    void hideCurrentBar() override;

    NotificationBarWidget* currentBar() const { return m_bar; }
    // Places the bar again (the window or the displays changed).
    void place();

private:
    void close();

    QWidget* m_parent;
    QPointer<NotificationBarWidget> m_bar;
    std::function<void()> m_action;
    std::function<void()> m_onClosed;
    QTimer m_timer;
};

} // namespace inkvale
