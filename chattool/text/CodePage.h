#pragma once
// The game's chat line is in the system's 8-bit code page: on Windows the ANSI code page
// through the system's own conversion, elsewhere Windows-1252 (the game's code page under
// Wine). A character the code page lacks is written as "?".
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace glimmer {

std::string toAnsi(QStringView text);
QString fromAnsi(std::string_view bytes);

} // namespace glimmer
