#pragma once
// The level picker: a modal window with the drives, the folders and the level files of the
// chosen folder; "P&ick Level" writes the picked file's full path into the level file box.
#include "ui/DriveMap.h"

#include <QDialog>

class DriveList;
class FileList;
class FolderList;
class QLabel;
class QLineEdit;
class QPushButton;

class frmBrowse : public QDialog {
    Q_OBJECT
public:
    // Opens on the process's current drive and folder; levelFile is the box it writes into.
    frmBrowse(DriveMap map, QLineEdit* levelFile, QWidget* parent);

    QLabel* Label1;
    QLabel* Label2;
    DriveList* Drive1;
    FolderList* Dir1;
    FileList* File1;
    QPushButton* btnOpen;
    QPushButton* btnRefresh;
    QPushButton* btnCancel;

    void Drive1_Change();
    void Dir1_Change();
    void btnRefresh_Click();
    void btnOpen_Click();
    void btnCancel_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    DriveMap m_map;
    QLineEdit* m_levelFile;
};
