#pragma once
// The server setup page: game mode, difficulty, server name and listing, player counts, score,
// level and the local address.
#include "launch/CommandLines.h"
#include "ui/LocalAddress.h"

#include <QWidget>

class ClickLabel;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ToggleButton;

class ServerPage : public QWidget {
    Q_OBJECT
public:
    ServerPage(LocalAddressView::AddressSource localIP, LocalAddressView::ToolStarter startTool,
               QWidget* parent = nullptr);

    QFrame* Frame2;
    QRadioButton* optDifficulty[4]; // 1 Easy, 2 Medium, 3 Hard; [0] is not used
    QPushButton* optMode[5];
    QButtonGroup* modeGroup;
    QLineEdit* txtServerName;
    ToggleButton* chkList;
    QLineEdit* txtMaxPlayers;
    QCheckBox* chkLocal;
    QLineEdit* txtLocalPlayers;
    QLineEdit* txtPoints;
    QLineEdit* txtLevelFile;
    QPushButton* btnLevel;
    ClickLabel* lblIP;
    QPushButton* btnCopy;

    // The selected game mode: the first selected mode button, or -1.
    int selectedMode() const;
    // The selected difficulty button 1..3, or 0.
    int selectedDifficulty() const;
    // What the page sets of a server's command line in `mode` (all but the spy window).
    ServerSetup setup(GameMode mode) const;

    // A mode was chosen: the page takes that mode's level, score and difficulty.
    void optMode_Click(int index);
    void ShowLocalAddress();

Q_SIGNALS:
    // The page now shows `mode`, whose picture belongs in the side bar.
    void modeShown(int mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtMaxPlayers_LostFocus();
    void chkLocal_Click();
    void btnLevel_Click();
    void RetryLocalAddress();
    void btnCopy_Click();

    LocalAddressView* m_localAddress;
};
