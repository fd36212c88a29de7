#pragma once
// What the tests on a real display check of a window: every shown control inside its parent
// with room for its caption; and where they put their photographs: screens/ of the build folder.
#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#ifndef SCREENS_DIR
#error "SCREENS_DIR must name the folder of the photographs"
#endif

// Saves the photograph as screens/<name>.png of the build folder.
inline bool saveScreenshot(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENS_DIR));
    return image.save(QStringLiteral(SCREENS_DIR "/") + name + QStringLiteral(".png"));
}

// Every shown control of `top` lies inside its parent, and a button or a label has room for its
// text. `placedAtMinusTwo` are the controls that the layout puts two pixels left of their parent.
inline void expectEverythingFits(const QWidget* top,
                                 std::initializer_list<const QWidget*> placedAtMinusTwo = {}) {
    for (QWidget* child : top->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(top) || child->isWindow())
            continue;
        const QWidget* parent = child->parentWidget();
        const QRect inParent = child->geometry();
        SCOPED_TRACE(child->objectName().isEmpty() ? child->metaObject()->className()
                                                   : child->objectName().toStdString());
        const bool atMinusTwo = std::find(placedAtMinusTwo.begin(), placedAtMinusTwo.end(),
                                          child) != placedAtMinusTwo.end();
        const QRect room = parent->rect().adjusted(atMinusTwo ? -2 : 0, 0, 0, 0);
        EXPECT_TRUE(room.contains(inParent)) << "at " << inParent.x() << "," << inParent.y() << " "
                                             << inParent.width() << "x" << inParent.height();
        if (auto* button = qobject_cast<QAbstractButton*>(child);
            button && !button->text().isEmpty()) {
            // A push button's hint has a style minimum; its caption needs only its width.
            QString caption = button->text();
            caption.remove(QLatin1Char('&'));
            const int need = qobject_cast<QPushButton*>(button)
                                 ? button->fontMetrics().horizontalAdvance(caption) + 2
                                 : button->sizeHint().width();
            EXPECT_LE(need, button->width()) << button->text().toStdString();
        }
        if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty()) {
            const QSize need = label->wordWrap()
                                   ? QSize(label->width(), label->heightForWidth(label->width()))
                                   : label->sizeHint();
            EXPECT_LE(need.width(), label->width()) << label->text().toStdString();
            EXPECT_LE(need.height(), label->height()) << label->text().toStdString();
        }
    }
}
