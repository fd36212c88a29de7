#include "shell/Options.h"

namespace {
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}
} // namespace

namespace Options {
std::optional<int> toggleState(const QString& text) {
    const auto value = wholeNumber(text);
    if (!value || *value < 0 || *value > 2)
        return std::nullopt;
    return value;
}

int difficultyButton(const QString& text) {
    const auto value = wholeNumber(text);
    if (value && *value >= 0 && *value <= 2)
        return *value + 1;
    return 2;
}

bool spyChecked(const QString& text) {
    return wholeNumber(text) == 1;
}

QString difficultyText(int button) {
    return QString::number(button - 1);
}
} // namespace Options
