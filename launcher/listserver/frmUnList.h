#pragma once
// The listing window: tells the player that the hosted server is listed and offers the button
// that withdraws the listing by closing the listing connection.
#include <QDialog>

class QLabel;
class QPushButton;
class Winsock;

class frmUnList : public QDialog {
    Q_OBJECT
public:
    // listing: the listing connection; launcher: the window that gets the focus back.
    frmUnList(Winsock& listing, QWidget* launcher);

    QLabel* Label1;
    QPushButton* cmdUnList;

    static const QString kListedText;
    static const QString kEndedText;

public Q_SLOTS:
    // No close box and no Escape: only Stop Server ends the window.
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cmdUnList_Click();
    // The list server ended the listing from its side: the window must not go on saying
    // that the server is listed.
    void showListingEnded();

    Winsock& m_listing;
    QWidget* m_launcher;
};
