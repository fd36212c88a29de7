#pragma once
// The chat tool's one window: a borderless strip with a drag area and a close box, the on/off
// list, and the two ticks that read the game's chat line and write it back.
#include "accent/UniformSource.h"
#include "game/GameAccess.h"
#include "window/ChatMessageBoxes.h"
#include "window/Picture.h"

#include <QDeadlineTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

namespace glimmer {

class Shape;

class Form1 : public QWidget {
    Q_OBJECT
public:
    // How long the ticks rest after the box about a process handle has been closed.
    static constexpr int kHandleRetryPauseMs = 1500;
    // The intervals the two timers are asked for: the read tick and the write-back tick.
    static constexpr int kReadTickRequestMs = 1;
    static constexpr int kWriteBackTickMs = 450;

    static constexpr int kWidth = 137;
    static constexpr int kHeight = 64;

    // toolDirectory is where mainmask.bmp, skin.bmp and the SkinForm library are looked for.
    Form1(GameAccess& game, ChatMessageBoxes& boxes, UniformSource& random,
          const QString& toolDirectory, QWidget* parent = nullptr);
    ~Form1() override;

    // Shapes and skins the window from the two optional files, centres it and starts both
    // timers. Returns the start-up error that must end the tool before the window shows.
    std::optional<QString> Form_Load();

    // The read tick: finds the game, reads its chat line into Text1, accents it while on.
    void Timer1_Timer();
    // The write-back tick: finds the game and writes Text1 over its chat line.
    void Effect_Timer();

    // On while "Set Glimmer to On" is the selected item of List1.
    bool glimmerIsOn() const;

    Picture* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* List1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Effect = nullptr;
    QLineEdit* Text1 = nullptr;
    Shape* Shape1 = nullptr;
    Shape* Shape2 = nullptr;

Q_SIGNALS:
    // A press on the drag area handed the window to the platform's move (accepted or not).
    void moveStarted(bool accepted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Label1_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Label2_Click();
    // The first steps of both ticks; nothing while a box is open or a failure's pause lasts,
    // or when the game cannot be opened (after the box).
    GameOpening openGame();
    void showFailure(const QString& text);

    QWidget* m_surface = nullptr;
    GameAccess& m_game;
    ChatMessageBoxes& m_boxes;
    UniformSource& m_random;
    QString m_toolDirectory;
    bool m_boxOpen = false;
    // The switch as the list's selection last left it; read on every tick, so not worked out
    // from the selection each time.
    bool m_glimmerOn = false;
    // After "Couldn't get a process handle!" the ticks rest until this runs out, so that the
    // player can reach the close box before the next box comes up.
    QDeadlineTimer m_resting{0};
    bool m_label2Pressed = false;
    // The game's line as the last read tick found it, and as the write-back is to leave it; Text1
    // shows the second.
    std::string m_read;
    std::string m_line;
    // Kept while no draw could make the last read's line otherwise: a tick that finds the same
    // bytes, code page and switch would make the same line again.
    struct Settled {
        unsigned codePage = 0;
        bool on = false;
        QString line;
    };
    std::optional<Settled> m_settled;
};

} // namespace glimmer
