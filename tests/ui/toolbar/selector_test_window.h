#pragma once

// A window for the toolbar's selector controls: a toolbar strip near the top-left and an owner
// that counts open menus the way the overlay controller does.
#include "ui/toolbar/menu_coordinator.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace inkvale::test {

struct MenuCount {
    int openPopups = 0; // the controller's count: never below zero
    int opened = 0;
    int closed = 0;

    void open() {
        ++opened;
        ++openPopups;
    }
    void close() {
        ++closed;
        if (openPopups > 0)
            --openPopups;
    }
};

class SelectorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        toolbar = new QWidget(&window);
        toolbar->setGeometry(20, 20, 300, 44);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static void enter(QWidget* widget) {
        QEnterEvent event(QPointF(1, 1), widget->mapTo(widget->window(), QPointF(1, 1)),
                          widget->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
    static QImage rendered(QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        widget.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }

    QWidget window;
    QWidget* toolbar = nullptr;
    MenuCoordinator coordinator;
    MenuCount count;
};

} // namespace inkvale::test
