#include "ui/BrowseLists.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {
// A name with a character that Windows paths cannot hold has no Windows path the game could
// open (Wine would show it under a made-up short name), so it is not offered.
bool windowsName(const QString& name) {
    for (const QChar c : name) {
        if (c.unicode() < 32 || QStringView(u"\\/:*?\"<>|").contains(c))
            return false;
    }
    return true;
}
} // namespace

DriveList::DriveList(const DriveMap& map, QWidget* parent) : QComboBox(parent) {
    for (const DriveMap::Drive& d : map.drives())
        addItem(d.label.isEmpty() ? d.name : d.name + QStringLiteral(" [") + d.label + u']',
                d.name);
    // The list that drops down is as wide as the longest drive, however narrow the box.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 8);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::Change);
}

QString DriveList::drive() const {
    return currentData().toString();
}

void DriveList::setDrive(const QString& name) {
    const int index = findData(name.left(2).toLower());
    if (index >= 0)
        setCurrentIndex(index);
}

FolderList::FolderList(const DriveMap& map, QWidget* parent) : QListWidget(parent), m_map(map) {
    // A double-click opens a folder; a single click only selects it.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { setPath(item->data(Qt::UserRole).toString()); });
}

bool FolderList::setPath(const QString& windowsPath) {
    if (windowsPath.size() < 2 || !m_map.isReady(windowsPath))
        return false;
    const QString path = DriveMap::normalized(windowsPath);
    if (!QFileInfo(m_map.toLocal(path)).isDir())
        return false;
    const bool changed = path != m_path;
    m_path = path;
    fill();
    if (changed)
        Q_EMIT Change();
    return true;
}

void FolderList::fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QStringList pieces = m_path.mid(3).split(u'\\', Qt::SkipEmptyParts);
    QString at = m_path.left(3);
    auto add = [this](const QIcon& icon, int depth, const QString& text, const QString& path) {
        auto* item = new QListWidgetItem(icon, QString(depth * 2, u' ') + text, this);
        item->setData(Qt::UserRole, path);
    };
    add(open, 0, at.toLower(), at);
    for (int i = 0; i < pieces.size(); ++i) {
        at = i == 0 ? at + pieces[i] : at + u'\\' + pieces[i];
        add(open, i + 1, pieces[i], at);
    }
    setCurrentRow(count() - 1);
    const QDir dir(m_map.toLocal(m_path));
    const QString base = m_path.endsWith(u'\\') ? m_path : m_path + u'\\';
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (windowsName(name))
            add(closed, static_cast<int>(pieces.size()) + 1, name, base + name);
    }
}

FileList::FileList(const DriveMap& map, QString pattern, QWidget* parent)
    : QListWidget(parent), m_map(map), m_pattern(std::move(pattern)) {}

void FileList::setPath(const QString& windowsPath) {
    m_path = windowsPath;
    clear();
    const QString local = m_map.toLocal(windowsPath);
    if (local.isEmpty())
        return;
    // Without Hidden and System, QDir leaves out hidden files (dot files under Wine) and
    // system files; the pattern is matched without regard to case, as Windows does.
    const QDir dir(local);
    for (const QString& name :
         dir.entryList({m_pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (windowsName(name))
            addItem(name);
    }
}

QString FileList::fileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}
