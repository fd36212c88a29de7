#include "listserver/ConnectPage.h"

#include "listserver/EventWatcher.h"
#include "listserver/ServerEntry.h"
#include "listserver/Winsock.h"
#include "listserver/modParseString.h"
#include "listserver/modPostCode.h"
#include "settings/LauncherSettings.h"
#include "ui/Controls.h"
#include "ui/MakeControls.h"
#include "ui/modDAV3D.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

using make::label;
using make::named;
using make::pictureButton;
using make::textBox;
using make::titleFont;

namespace {

// Far above the largest list the design allows (26,623 lines of well under 100 characters);
// a server that streams on past it gets its fetch ended there.
constexpr qsizetype kMaxReplyLength = 4 * 1024 * 1024;
// The most lines of a reply that are read, the design's largest list.
constexpr int kMaxReplyLines = 26623;

int selectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

bool isMouseEvent(const QEvent* event) {
    const auto type = event->type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// A press, release or drag where the column has no row would clear its selection, which the
// click handling would pass on to all five columns and to the address box; such a click
// selects no row and so changes nothing.
bool isMouseOnNoRow(const QListWidget* list, const QEvent* event) {
    const auto type = event->type();
    if (!isMouseEvent(event))
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton)
        return false;
    return !list->indexAt(mouse->position().toPoint()).isValid();
}

} // namespace

ConnectPage::ConnectPage(Winsock& listConnection, QWidget* parent)
    : QWidget(parent), Winsock1(&listConnection) {
    setObjectName(QStringLiteral("wiz3"));
    resize(329, 233);
    QWidget* page = this;
    const QFont title = titleFont();
    named(label(page, 0, 0, QStringLiteral("Connect to an existing game"), nullptr, &title),
          "lblTitle3");
    chkTSF = named(new ToggleButton(page), "chkTSF");
    chkTSF->setText(QStringLiteral("TSF"));
    chkTSF->setGeometry(264, 2, 25, 22);
    chkTSF->setAutoDefault(false);
    chkTSF->setToolTip(QStringLiteral("Select TSF or non TSF servers"));
    connect(chkTSF, &ToggleButton::Click, this, &ConnectPage::chkTSF_Click);
    cmdRefreshList = pictureButton<QPushButton>(page, "cmdRefreshList", {296, 2, 25, 22}, "refresh",
                                                QStringLiteral("Refresh the server list!"));
    connect(cmdRefreshList, &QPushButton::clicked, this, &ConnectPage::cmdRefreshList_Click);

    const int headerX[5] = {0, 129, 179, 232, 280};
    const char* headers[5] = {"Server", "Type", "Players", "Version", "Uptime"};
    for (int i = 0; i < 5; ++i)
        label(page, headerX[i], 24, QLatin1String(headers[i]));

    fraServerList = named(new QFrame(page), "fraServerList");
    fraServerList->setGeometry(0, 40, 325, 160);
    const struct {
        int left;
        int width;
        const char* tip;
    } columns[6] = {
        {0, 129, nullptr},
        {128, 49, "Shows what type of game is being played in each server."},
        {176, 57, "Shows how many people are in each server."},
        {232, 49, "s = Shareware, x = Holiday Hare, 1.24 = TSF"},
        {280, 41, "Shows how long the server has been up."},
        {0, 0, nullptr},
    };
    for (int i = 0; i < 6; ++i) {
        auto* list = new QListWidget(fraServerList);
        list->setObjectName(QStringLiteral("lstServerList%1").arg(i));
        list->setGeometry(columns[i].left, 0, columns[i].width, 156);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        if (columns[i].tip)
            list->setToolTip(QLatin1String(columns[i].tip));
        lstServerList[i] = list;
    }
    lstServerList[5]->hide();

    txtAddress = textBox(page, "txtAddress", {48, 208, 242, 21}, QString(), 0,
                         QStringLiteral("Enter an IP address or hostname to connect to, or select "
                                        "a game from the server list above."));
    label(page, 0, 208, QStringLiteral("&Address:"), txtAddress);
    chkOpen = pictureButton<ToggleButton>(page, "chkOpen", {298, 208, 25, 21}, "keepopen",
                                          QStringLiteral("Toggles exiting bgate after clicking on "
                                                         "a server"));
    chkOpen->setAutoDefault(false);

    txtCurrentServer = named(new QPlainTextEdit(page), "txtCurrentServer");
    txtCurrentServer->setGeometry(-400, -400, 10, 10);
    txtCurrentServer->hide();

    connect(Winsock1, &Winsock::DataArrival, this, &ConnectPage::Winsock1_DataArrival);
    connect(Winsock1, &Winsock::Closed, this, &ConnectPage::Winsock1_Close);

    auto* columnWatcher = new EventWatcher(
        [this](QObject* watched, QEvent* event) {
            // Only the mouse matters here; other events also come while the window is being
            // taken down, when its lists may no longer be there.
            if (!isMouseEvent(event))
                return false;
            for (int k = 0; k < 6; ++k) {
                QListWidget* list = lstServerList[k];
                if (watched != list->viewport())
                    continue;
                if (event->type() == QEvent::MouseMove)
                    lstServerList_MouseMove(k);
                return isMouseOnNoRow(list, event);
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
}

void ConnectPage::clearServerLists() {
    // Emptying the lists drops their selection, which is no click: the address box keeps
    // what the player clicked or typed.
    const bool wasFilling = m_fillingLists;
    m_fillingLists = true;
    for (QListWidget* list : lstServerList)
        list->clear();
    m_fillingLists = wasFilling;
}

void ConnectPage::FetchServerList() {
    clearServerLists();
    // The reply is gathered in m_replyBuffer, not in the text box: a text box lays out and
    // reworks its text on every append, which a long reply makes slow, and it changes line
    // breaks and NUL characters. The box stays empty.
    m_replyBuffer.clear();
    m_replyBuffer.squeeze();
    txtCurrentServer->clear();
    Winsock1->Close();
    Winsock1->Connect(LauncherSettings::primaryListServer(), kListPort);
}

void ConnectPage::Winsock1_DataArrival(qint32) {
    const QString data = Winsock1->GetData();
    if (m_replyBuffer.size() + data.size() <= kMaxReplyLength) {
        m_replyBuffer += data;
        return;
    }
    // Too long for any real list: end the fetch and show the complete lines received.
    m_replyBuffer += QStringView(data).left(kMaxReplyLength - m_replyBuffer.size());
    const qsizetype lastBreak =
        qMax(m_replyBuffer.lastIndexOf(u'\n'), m_replyBuffer.lastIndexOf(u'\r'));
    m_replyBuffer.truncate(lastBreak < 0 ? 0 : lastBreak);
    Winsock1->Close();
    ParseServerList();
}

void ConnectPage::Winsock1_Close() {
    ParseServerList();
}

void ConnectPage::ParseServerList() {
    clearServerLists();
    QList<QString> lines;
    SplitText(m_replyBuffer, lines, u"\r\n");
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
    m_fillingLists = true;
    for (int i = 0; i < 6; ++i)
        lstServerList[i]->addItems(columns[i]);
    m_fillingLists = false;
}

void ConnectPage::lstServerList_Click(int index) {
    if (m_fillingLists)
        return;
    if (!m_syncingLists && index < 5) {
        // A click on any column moves the selection of all five together.
        m_syncingLists = true;
        const int row = selectedRow(lstServerList[index]);
        for (int i = 0; i < 5; ++i)
            if (i != index)
                selectRow(lstServerList[i], row);
        m_syncingLists = false;
    }
    const int row = selectedRow(lstServerList[0]);
    const QListWidgetItem* address = row >= 0 ? lstServerList[5]->item(row) : nullptr;
    txtAddress->setText(address ? address->text() : QString());
}

void ConnectPage::lstServerList_MouseMove(int index) {
    const int row = selectedRow(lstServerList[index]);
    for (int i = 0; i < 5; ++i)
        selectRow(lstServerList[i], row);
}

void ConnectPage::lstServerList_DblClick(int) {
    Q_EMIT serverChosen();
}

void ConnectPage::selectRow(QListWidget* list, int row) {
    if (selectedRow(list) == row)
        return;
    if (row < 0 || row >= list->count())
        list->clearSelection();
    else
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void ConnectPage::chkTSF_Click() {
    cmdRefreshList->click();
}

void ConnectPage::cmdRefreshList_Click() {
    FetchServerList();
}

void ConnectPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (QWidget* control : {static_cast<QWidget*>(cmdRefreshList), static_cast<QWidget*>(chkOpen),
                             static_cast<QWidget*>(chkTSF)})
        DrawSunkenFrame(painter, this, control);
}
