// The level picker on a real (virtual) display: photographed into screens/ of the build folder,
// every control inside the client area and every caption with room for its text.
#include "BrowseFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using BrowseScreen = BrowseFixture;

TEST_F(BrowseScreen, EverythingFitsAndThePhotographIsTaken) {
    frmBrowse& w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (QWidget* child : w.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&w) || child->parentWidget() != &w)
            continue;
        SCOPED_TRACE(child->objectName().toStdString());
        EXPECT_TRUE(w.rect().contains(child->geometry()));
        if (auto* label = qobject_cast<QLabel*>(child)) {
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            QString caption = button->text();
            caption.remove(u'&');
            EXPECT_LE(button->fontMetrics().horizontalAdvance(caption) + 2, button->width());
        }
    }
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(SCREENS_DIR));
    EXPECT_TRUE(w.grab().save(QStringLiteral(SCREENS_DIR "/frmBrowse.png")));
}

} // namespace
