// The launcher window's side of the game's settings: the registry check and the offer to
// rewrite the list server entries at start-up, and the level picker.
#include "registry/Registry.h"
#include "registry/modAltReg.h"
#include "settings/LauncherSettings.h"
#include "shell/frmBGATE.h"
#include "text/CodePage.h"
#include "ui/DriveMap.h"
#include "ui/MessageBoxes.h"
#include "ui/frmBrowse.h"

#include <QLineEdit>

namespace {
std::string toAnsi(const QString& text) {
    return ToAnsi(text).toStdString();
}
} // namespace

void frmBGATE::CheckGameRegistry() {
    if (!services_.registry)
        return;
    altReg_ = std::make_shared<reg::modAltReg>(*services_.registry,
                                               toAnsi(LauncherSettings::primaryListServer()),
                                               toAnsi(LauncherSettings::secondaryListServer()));
    txtServerName->setText(FromAnsi(altReg_->CheckGameRegistry()));
}

void frmBGATE::OfferListServerUpdate() {
    // Without a registry (no Wine prefix) there is no game to fix, and Yes could change nothing.
    if (!altReg_ || !altReg_->outdated() || !services_.registry->exists())
        return;
    const MessageBoxes::Answer answer = services_.messages->show(
        this, MessageBoxes::Icon::Question, MessageBoxes::Buttons::YesNo,
        QStringLiteral("IMPORTANT! Please read this!"),
        QStringLiteral("Brindlegate has determined that your list server settings are outdated.  "
                       "Updating them will allow you access to more online games when you are "
                       "playing Jazz 2.  Saying yes would be in your best interest.  Shall I "
                       "update them?"));
    if (answer == MessageBoxes::Answer::Yes)
        altReg_->UpdateListServerEntries();
}

void frmBGATE::btnLevel_Click() {
    // A new picker at every opening, so it starts again on the process's current folder.
    frmBrowse picker(DriveMap::forThisSystem(LauncherSettings::winePrefix()), txtLevelFile, this);
    picker.exec();
}
