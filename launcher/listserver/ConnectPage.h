#pragma once
// The connect page: the server list in its columns, fetched from the list server, and the
// address to connect to.
#include <QString>
#include <QWidget>

class QFrame;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class ToggleButton;
class Winsock;

class ConnectPage : public QWidget {
    Q_OBJECT
public:
    // `listConnection` is the window's connection to the list server, which the page fetches on.
    ConnectPage(Winsock& listConnection, QWidget* parent = nullptr);

    ToggleButton* chkTSF;
    QPushButton* cmdRefreshList;
    QFrame* fraServerList;
    QListWidget* lstServerList[6];
    QLineEdit* txtAddress;
    ToggleButton* chkOpen;
    // Kept empty and never shown: a fetch's reply is gathered in m_replyBuffer instead.
    QPlainTextEdit* txtCurrentServer;

    // Empties the columns and asks the primary list server for its list.
    void FetchServerList();

Q_SIGNALS:
    // A row was double-clicked: the player connects to that server.
    void serverChosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Winsock1_DataArrival(qint32 bytesTotal);
    void Winsock1_Close();
    void ParseServerList();
    void clearServerLists();
    void lstServerList_Click(int index);
    void lstServerList_MouseMove(int index);
    void lstServerList_DblClick(int index);
    void selectRow(QListWidget* list, int row);
    void chkTSF_Click();
    void cmdRefreshList_Click();

    Winsock* Winsock1;
    QString m_replyBuffer;
    bool m_syncingLists = false;
    bool m_fillingLists = false;
};
