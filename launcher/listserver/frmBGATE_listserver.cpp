// The launcher window's list server side: fetching and showing the server list, announcing a
// hosted server, the listing shortcut and the local address.
#include "listserver/EventWatcher.h"
#include "listserver/ServerEntry.h"
#include "listserver/Winsock.h"
#include "listserver/frmUnList.h"
#include "listserver/modParseString.h"
#include "listserver/modPostCode.h"
#include "settings/LauncherSettings.h"
#include "shell/frmBGATE.h"
#include "ui/Controls.h"
#include "ui/LocalAddress.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace {

// Far above the largest list the design allows (26,623 lines of well under 100 characters);
// a server that streams on past it gets its fetch ended there.
constexpr qsizetype kMaxReplyLength = 4 * 1024 * 1024;
// The most lines of a reply that are read, the design's largest list.
constexpr int kMaxReplyLines = 26623;

int SelectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

bool IsMouseEvent(const QEvent* event) {
    const auto type = event->type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// A press, release or drag where the column has no row would clear its selection, which the
// click handling would pass on to all five columns and to the address box; such a click
// selects no row and so changes nothing.
bool IsMouseOnNoRow(const QListWidget* list, const QEvent* event) {
    const auto type = event->type();
    if (!IsMouseEvent(event))
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton)
        return false;
    return !list->indexAt(mouse->position().toPoint()).isValid();
}

} // namespace

void frmBGATE::SetUpListServer() {
    Winsock1 = new Winsock(this);
    Winsock1->setObjectName(QStringLiteral("Winsock1"));
    Winsock2 = new Winsock(this);
    Winsock2->setObjectName(QStringLiteral("Winsock2"));
    if (services_.localIP)
        Winsock1->setLocalAddressSource(services_.localIP);
    connect(Winsock1, &Winsock::DataArrival, this, &frmBGATE::Winsock1_DataArrival);
    connect(Winsock1, &Winsock::Closed, this, &frmBGATE::Winsock1_Close);
    connect(Winsock2, &Winsock::Connected, this, &frmBGATE::Winsock2_Connect);
    connect(Winsock2, &Winsock::Error, this, &frmBGATE::Winsock2_Error);

    UnList = new frmUnList(*Winsock2, this);

    auto* columnWatcher = new EventWatcher(
        [this](QObject* watched, QEvent* event) {
            // Only the mouse matters here; other events also come while the window is being
            // taken down, when its lists may no longer be there.
            if (!IsMouseEvent(event))
                return false;
            for (int k = 0; k < 6; ++k) {
                QListWidget* list = lstServerList[k];
                if (watched != list->viewport())
                    continue;
                if (event->type() == QEvent::MouseMove)
                    lstServerList_MouseMove(k);
                return IsMouseOnNoRow(list, event);
            }
            return false;
        },
        this);
    for (int k = 0; k < 6; ++k) {
        QListWidget* list = lstServerList[k];
        // Narrow columns cut long texts, as list boxes do, instead of growing a scroll bar.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setMouseTracking(true);
        list->viewport()->setMouseTracking(true);
        list->viewport()->installEventFilter(columnWatcher);
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this, k] { lstServerList_Click(k); });
        // A click on the row already selected changes no selection but is still a click.
        connect(list, &QListWidget::clicked, this, [this, k] { lstServerList_Click(k); });
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, k] { lstServerList_DblClick(k); });
    }

    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(new EventWatcher(
        [this](QObject* watched, QEvent* event) {
            if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == this)
                Form_KeyDown(*static_cast<QKeyEvent*>(event));
            return false;
        },
        this));

    localAddress_ = new LocalAddressView(
        lblIP, btnCopy, [this] { return Winsock1->LocalIP(); },
        services_.startTool ? services_.startTool : LocalAddressView::StartDetached, this);
    connect(lblIP, &ClickLabel::clicked, this, &frmBGATE::RetryLocalAddress);
    connect(btnCopy, &QPushButton::clicked, this, &frmBGATE::btnCopy_Click);
}

// ---- Server list

void frmBGATE::ClearServerLists() {
    // Emptying the lists drops their selection, which is no click: the address box keeps
    // what the player clicked or typed.
    const bool wasFilling = fillingLists_;
    fillingLists_ = true;
    for (QListWidget* list : lstServerList)
        list->clear();
    fillingLists_ = wasFilling;
}

void frmBGATE::FetchServerList() {
    ClearServerLists();
    // The reply is gathered in replyBuffer_, not in the text box: a text box lays out and
    // reworks its text on every append, which a long reply makes slow, and it changes line
    // breaks and NUL characters. The box stays empty.
    replyBuffer_.clear();
    replyBuffer_.squeeze();
    txtCurrentServer->clear();
    Winsock1->Close();
    Winsock1->Connect(LauncherSettings::primaryListServer(), kListPort);
}

void frmBGATE::Winsock1_DataArrival(qint32) {
    const QString data = Winsock1->GetData();
    if (replyBuffer_.size() + data.size() <= kMaxReplyLength) {
        replyBuffer_ += data;
        return;
    }
    // Too long for any real list: end the fetch and show the complete lines received.
    replyBuffer_ += QStringView(data).left(kMaxReplyLength - replyBuffer_.size());
    const qsizetype lastBreak =
        qMax(replyBuffer_.lastIndexOf(u'\n'), replyBuffer_.lastIndexOf(u'\r'));
    replyBuffer_.truncate(lastBreak < 0 ? 0 : lastBreak);
    Winsock1->Close();
    ParseServerList();
}

void frmBGATE::Winsock1_Close() {
    ParseServerList();
}

void frmBGATE::ParseServerList() {
    ClearServerLists();
    QList<QString> lines;
    SplitText(replyBuffer_, lines, u"\r\n");
    if (lines.size() > kMaxReplyLines)
        lines.resize(kMaxReplyLines);
    // The rows are gathered first and added to each column at once, which is much faster than
    // appending them one by one and gives the same lists.
    QStringList columns[6];
    const bool tsf = chkTSF->isPressed();
    for (const QString& line : lines) {
        const std::optional<ServerEntry> entry = AddServerEntry(line, tsf);
        if (!entry)
            continue;
        columns[0] << entry->name;
        columns[1] << entry->type;
        columns[2] << entry->players;
        columns[3] << entry->version;
        columns[4] << entry->uptime;
        columns[5] << entry->address;
    }
    fillingLists_ = true;
    for (int i = 0; i < 6; ++i)
        lstServerList[i]->addItems(columns[i]);
    fillingLists_ = false;
}

void frmBGATE::lstServerList_Click(int index) {
    if (fillingLists_)
        return;
    if (!syncingLists_ && index < 5) {
        // A click on any column moves the selection of all five together.
        syncingLists_ = true;
        const int row = SelectedRow(lstServerList[index]);
        for (int i = 0; i < 5; ++i)
            if (i != index)
                SelectRow(lstServerList[i], row);
        syncingLists_ = false;
    }
    const int row = SelectedRow(lstServerList[0]);
    const QListWidgetItem* address = row >= 0 ? lstServerList[5]->item(row) : nullptr;
    txtAddress->setText(address ? address->text() : QString());
}

void frmBGATE::lstServerList_MouseMove(int index) {
    const int row = SelectedRow(lstServerList[index]);
    for (int i = 0; i < 5; ++i)
        SelectRow(lstServerList[i], row);
}

void frmBGATE::lstServerList_DblClick(int) {
    LaunchClient();
}

void frmBGATE::SelectRow(QListWidget* list, int row) {
    if (SelectedRow(list) == row)
        return;
    if (row < 0 || row >= list->count())
        list->clearSelection();
    else
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// ---- Public listing

bool frmBGATE::AnnounceServer() {
    if (!chkList->isPressed())
        return true;
    Tag = ListingName(txtServerName->text(), SelectedMode());
    return Winsock2->Connect(LauncherSettings::primaryListServer(), kListingPort);
}

void frmBGATE::Winsock2_Connect() {
    // The number 10052, the name from the tag with its zero, and thirty-three 16-bit zeros.
    Winsock2->SendData(ListingRecord(Tag));
    UnList->exec();
}

void frmBGATE::Winsock2_Error(qint16 number, const QString& description) {
    QWidget* parent = UnList->isVisible() ? static_cast<QWidget*>(UnList) : this;
    services_.messages->show(parent, MessageBoxes::Icon::Critical, MessageBoxes::Buttons::Ok,
                             QStringLiteral("Brindlegate"),
                             QStringLiteral("Winsock error #") + QString::number(number) +
                                 QStringLiteral("occurred.\r\nA description of this error is:") +
                                 description);
}

void frmBGATE::Form_KeyDown(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (event.key() == Qt::Key_K && mods.testFlag(Qt::ShiftModifier) &&
        mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier))
        Winsock2->Close();
}

// ---- Local address

void frmBGATE::ShowLocalAddress() {
    localAddress_->ShowLocalAddress();
}

void frmBGATE::RetryLocalAddress() {
    localAddress_->RetryLocalAddress();
}

void frmBGATE::btnCopy_Click() {
    localAddress_->CopyAddress();
}
