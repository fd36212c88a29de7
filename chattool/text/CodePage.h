#pragma once
// The game's chat line is in its 8-bit ANSI code page: on Windows the system's, through the
// system's own conversion; on Linux the one Wine gives the game, converted with the C library's
// iconv. A character the code page lacks is written as "?"; a byte it leaves undefined comes back
// as it went.
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace glimmer {

// codePage 0 is the tool's own: on Windows the system's ANSI code page, on Linux the one Wine
// would give a program started in the tool's locale.
std::string toAnsi(QStringView text, unsigned codePage = 0);
QString fromAnsi(std::string_view bytes, unsigned codePage = 0);

} // namespace glimmer
