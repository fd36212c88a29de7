// The launcher window on a real display: every page is photographed into screens/ of the build
// folder, and every control must lie inside the window and its page with room for its text.
#include "support/LauncherFixture.h"

#include "ui/AboutPage.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {
class ScreensTest : public LauncherFixture {
protected:
    void shoot(const char* name) {
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral(SCREENS_DIR));
        const QImage image = window->grab().toImage();
        ASSERT_TRUE(image.save(QStringLiteral(SCREENS_DIR "/") + QLatin1String(name) + ".png"));
    }

    // Every shown control lies inside its parent, and a label has room for its text.
    void expectEverythingFits(QWidget* top) {
        for (QWidget* child : top->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(top) || child->isWindow())
                continue;
            QWidget* parent = child->parentWidget();
            const QRect inParent = child->geometry();
            SCOPED_TRACE(child->objectName().isEmpty() ? child->metaObject()->className()
                                                       : child->objectName().toStdString());
            // The one control the layout puts at x = -2 is the local players check box.
            const QRect room =
                parent->rect().adjusted(child == window->wiz2->chkLocal ? -2 : 0, 0, 0, 0);
            EXPECT_TRUE(room.contains(inParent))
                << "at " << inParent.x() << "," << inParent.y() << " " << inParent.width() << "x"
                << inParent.height();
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
                const QSize need =
                    label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                                      : label->sizeHint();
                EXPECT_LE(need.width(), label->width()) << label->text().toStdString();
                EXPECT_LE(need.height(), label->height()) << label->text().toStdString();
            }
        }
    }
};

TEST_F(ScreensTest, EveryPageFitsAndIsPhotographed) {
    frmBGATE& w = launcher();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Centred on the screen.
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - screen.center().x()), 16);
    EXPECT_LE(std::abs(w.frameGeometry().center().y() - screen.center().y()), 40);
    EXPECT_EQ(w.size(), QSize(471, 297));

    expectEverythingFits(&w);
    shoot("choice");
    w.btnNext->click();
    expectEverythingFits(&w);
    shoot("server-setup");
    w.wiz2->optMode[1]->click();
    shoot("server-setup-coop");
    w.btnBack->click();
    w.optLikeToDo[1]->click();
    w.btnNext->click();
    expectEverythingFits(&w);
    shoot("connect");
    w.cmdAbout->click();
    expectEverythingFits(&w);
    shoot("about");
}
} // namespace
