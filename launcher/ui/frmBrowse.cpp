/*
 * Runs the level picker as a chain: a change of drive sets the folder list, and a change of folder
 * sets the file list. The lists share one DriveMap for their paths. The result leaves through the
 * caller's text box, written only when a level is picked, and accept or reject then closes the
 * dialog.
 */
#include "ui/frmBrowse.h"

#include "ui/BrowseLists.h"
#include "ui/modDAV3D.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {
template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

// levelFile stays the caller's and has to outlive the dialog, which keeps only the pointer.
frmBrowse::frmBrowse(DriveMap map, QLineEdit* levelFile, QWidget* parent)
    : QDialog(parent), m_map(std::move(map)), m_levelFile(levelFile) {
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowTitle(QStringLiteral("Browse For Levels"));
    // A fixed dialog border with a title but no close, minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPointSizeF(8.25);
    setFont(font);
    // The client area holds every control with the same 8-pixel margin on all sides.
    setFixedSize(337, 241);

    Label1 = named(new QLabel(QStringLiteral("&Folders:"), this), "Label1");
    Label1->move(8, 8);
    Label1->adjustSize();
    Drive1 = named(new DriveList(m_map, this), "Drive1");
    Drive1->setGeometry(8, 24, 145, 22);
    Dir1 = named(new FolderList(m_map, this), "Dir1");
    Dir1->setGeometry(8, 48, 145, 150);
    Label2 = named(new QLabel(QStringLiteral("File&name:"), this), "Label2");
    Label2->move(160, 8);
    Label2->adjustSize();
    File1 = named(new FileList(m_map, QStringLiteral("*.j2l"), this), "File1");
    File1->setGeometry(160, 24, 169, 174);
    Label1->setBuddy(Drive1);
    Label2->setBuddy(File1);

    btnOpen = named(new QPushButton(QStringLiteral("P&ick Level"), this), "btnOpen");
    btnOpen->setGeometry(8, 208, 81, 25);
    // Enter picks the level. The other two buttons have autoDefault off, as they would otherwise
    // take over as default while they have the focus.
    btnOpen->setDefault(true);
    btnRefresh = named(new QPushButton(QStringLiteral("R&efresh"), this), "btnRefresh");
    btnRefresh->setGeometry(160, 208, 81, 25);
    btnRefresh->setAutoDefault(false);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    // This button sets the window's size: 248 + 81 + 8 is the width of 337, and 208 + 25 + 8 the
    // height of 241.
    btnCancel->setGeometry(248, 208, 81, 25);
    btnCancel->setAutoDefault(false);

    // All three lists start on the process's current drive and folder.
    const QString start = m_map.processFolder();
    Drive1->blockSignals(true);
    Drive1->setDrive(start);
    Drive1->blockSignals(false);
    Dir1->setPath(start);
    // Taken from the folder list rather than from start, so that both lists show the same folder.
    File1->setPath(Dir1->path());

    // Connected only after the lists are filled, so the handlers do not run during construction;
    // that is why the file list was set by hand above.
    connect(Drive1, &DriveList::Change, this, &frmBrowse::Drive1_Change);
    connect(Dir1, &FolderList::Change, this, &frmBrowse::Dir1_Change);
    connect(btnRefresh, &QPushButton::clicked, this, &frmBrowse::btnRefresh_Click);
    connect(btnOpen, &QPushButton::clicked, this, &frmBrowse::btnOpen_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmBrowse::btnCancel_Click);
}

void frmBrowse::Drive1_Change() {
    Dir1->setPath(m_map.currentFolder(Drive1->drive()));
    // A drive that could not be opened puts the drive list back on the folder list's drive,
    // which is a drive change of its own.
    Drive1->setDrive(Dir1->path().left(2));
}

void frmBrowse::Dir1_Change() {
    File1->setPath(Dir1->path());
}

void frmBrowse::btnRefresh_Click() {
    // Kept before the next line replaces the list's path.
    const QString folder = File1->path();
    File1->setPath(QStringLiteral("c:\\"));
    File1->setPath(folder);
}

void frmBrowse::btnOpen_Click() {
    m_levelFile->setText(Dir1->path() + u'\\' + File1->fileName());
    accept();
}

void frmBrowse::btnCancel_Click() {
    reject();
}

// The frames lie on the dialog's own surface, one pixel outside each button, so they are drawn
// here and not by the buttons. For btnOpen at (8, 208), 81 by 25, the frame runs from x 7 to 89
// and from y 207 to 233.
void frmBrowse::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    DrawSunkenFrame(this, btnRefresh);
    DrawSunkenFrame(this, btnOpen);
    DrawSunkenFrame(this, btnCancel);
}

void frmBrowse::showEvent(QShowEvent* event) {
    if (QWidget* launcher = parentWidget()) {
        // The frame, title bar included, is centred, and move() also takes the frame's corner.
        // Without a parent the position is left to Qt.
        QRect frame = frameGeometry();
        frame.moveCenter(launcher->window()->frameGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}
