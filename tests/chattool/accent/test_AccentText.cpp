/*
 * Checks AccentText's character replacements with random draws under the test's control.
 * ScriptedSource repeats six fixed values, one for each draw a character takes, so a test can
 * steer a single draw and count them all. The table of drawn letters serves the exact checks, the
 * statistical one and the code page one. RunGenerator, the real generator, is used where spread or
 * repeatability matters.
 */
#include "accent/AccentText.h"
#include "codepage/CodePage.h"

#include <gtest/gtest.h>

#include <QList>
#include <array>
#include <set>

using glimmer::AccentText;

namespace {

// Gives the six draws of each character from a fixed script and counts them.
class ScriptedSource : public glimmer::UniformSource {
public:
    explicit ScriptedSource(std::array<double, 6> perDraw = {0, 0, 0, 0, 0, 0}) : values(perDraw) {}
    // The position within the six comes from the running count, so the script stays in step only
    // while each character takes exactly six draws.
    double next() override { return values[static_cast<std::size_t>(draws++ % 6)]; }

    std::array<double, 6> values;
    long draws = 0;
};

// One letter whose replacement is drawn: which of the six draws decides it, and the forms in the
// order of the drawn value.
struct DrawnRow {
    char32_t input;
    int draw; // 1 to 6
    std::u32string forms;
};

// The order of the forms matters: value 1 of 'a' is ä, not à.
const DrawnRow kDrawnRows[] = {
    {U'A', 1, U"ÀÁÂÃÄÅ"}, {U'a', 1, U"äåâãáà"}, {U'E', 2, U"ÈÉÊË"},   {U'e', 2, U"êèëé"},
    {U'I', 3, U"ÌÍÎÏ"},   {U'i', 3, U"ïîíì"},   {U'O', 4, U"ÒÓÔÕÖØ"}, {U'o', 4, U"òóôõöø"},
    {U'U', 5, U"ÙÚÛÜ"},   {U'u', 5, U"ùúûü"},   {U'y', 6, U"ýÿ"},
};

QString text(const std::u32string& s) {
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
}

TEST(AccentText, EachDrawnLetterTakesTheFormOfTheValueOfItsOwnDraw) {
    for (const auto& row : kDrawnRows) {
        const int range = static_cast<int>(row.forms.size());
        for (int n = 1; n <= range; ++n) {
            SCOPED_TRACE(QString(text(std::u32string(1, row.input))).toStdString() + " value " +
                         std::to_string(n));
            // The other draws point elsewhere, so only the right draw can give this form.
            ScriptedSource source({0.999, 0.999, 0.999, 0.999, 0.999, 0.999});
            // Aims at the middle of the n-th of range equal parts, away from rounding at the
            // borders. For 'E' with n = 2 this is 1.5 / 4 = 0.375, inside the second quarter, so É
            // is expected.
            source.values[row.draw - 1] = (n - 1 + 0.5) / range;
            EXPECT_EQ(AccentText(text(std::u32string(1, row.input)), source),
                      text(std::u32string(1, row.forms[n - 1])));
        }
    }
}

TEST(AccentText, TheEdgesOfTheGeneratorsRangeGiveTheFirstAndLastForms) {
    ScriptedSource low; // all zero
    EXPECT_EQ(AccentText(QStringLiteral("AaEeIiOoUuy"), low), QStringLiteral("ÀäÈêÌïÒòÙùý"));
    // 0x1.fffffffffffffp-1 is the largest double below 1; even this must not step past the last
    // form.
    ScriptedSource high({0x1.fffffffffffffp-1, 0x1.fffffffffffffp-1, 0x1.fffffffffffffp-1,
                         0x1.fffffffffffffp-1, 0x1.fffffffffffffp-1, 0x1.fffffffffffffp-1});
    EXPECT_EQ(AccentText(QStringLiteral("AaEeIiOoUuy"), high), QStringLiteral("ÅàËéÏìØøÜüÿ"));
}

TEST(AccentText, FixedFormsWhateverTheGeneratorGives) {
    for (const double v : {0.0, 0.3, 0.7, 0.99}) {
        ScriptedSource source({v, v, v, v, v, v});
        EXPECT_EQ(AccentText(QStringLiteral("CcDdNnY"), source), QStringLiteral("ÇçÐðÑñÝ"));
        EXPECT_EQ(AccentText(QStringLiteral("BPps?!S"), source), QStringLiteral("ßÞþ$¿¡Š"));
    }
}

TEST(AccentText, EverythingElsePassesUnchanged) {
    ScriptedSource source({0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    // Holds letters without a replacement, digits, signs and characters that are already accented
    // or outside Latin-1.
    const QString others = QStringLiteral(
        "bxz 123 bfghjklmqrtvwxz FGHJKLMQRTVWXZ 0456789 .,;:'\"-_+=()[]{}<>/\\|@#%^&*~`"
        "\u0080\u00ff\u00e4\u00c0\u0160\u20ac\u4e2d");
    EXPECT_EQ(AccentText(others, source), others);
    EXPECT_EQ(AccentText(QStringLiteral("bxz 123"), source), QStringLiteral("bxz 123"));
}

TEST(AccentText, EmptyLineGivesEmptyLineAndTakesNoDraw) {
    ScriptedSource source;
    EXPECT_EQ(AccentText(QString(), source), QString());
    EXPECT_EQ(source.draws, 0);
}

TEST(AccentText, SixDrawsPerCharacterWhateverTheCharacter) {
    for (const QString& line :
         {QStringLiteral("a"), QStringLiteral("zzzz"), QStringLiteral("Hello, World! How are you?"),
          QString(57, QLatin1Char('x'))}) {
        ScriptedSource source;
        AccentText(line, source);
        // Characters that are not replaced take their draws too: the 57 letters x use 342.
        EXPECT_EQ(source.draws, 6 * line.size()) << line.toStdString();
    }
}

TEST(AccentText, NoDrawnLetterSurvivesAndEveryFormTurnsUp) {
    glimmer::RunGenerator generator;
    for (const auto& row : kDrawnRows) {
        // With 2000 letters and at most six forms, an evenly spread generator practically cannot
        // miss one.
        const QString input(2000, QChar(static_cast<char16_t>(row.input)));
        const QString output = AccentText(input, generator);
        ASSERT_EQ(output.size(), input.size());
        std::set<char32_t> seen;
        for (const char32_t c : output.toUcs4()) {
            ASSERT_NE(row.forms.find(c), std::u32string::npos)
                << "unexpected U+" << std::hex << static_cast<unsigned>(c);
            seen.insert(c);
        }
        EXPECT_EQ(seen.size(), row.forms.size());
    }
}

TEST(AccentText, ItsOwnResultComesBackUnchanged) {
    glimmer::RunGenerator generator;
    const QString line = QStringLiteral("AaBbCcDdEeIiNnOoPpSsUuYy?! typing in the game's chat");
    const QString once = AccentText(line, generator);
    // Makes sure the first pass changed something; otherwise the next check would prove nothing.
    EXPECT_NE(once, line);
    EXPECT_EQ(AccentText(once, generator), once);
}

TEST(AccentText, EveryProducedCharacterHasItsWindows1252Byte) {
    std::u32string produced = U"ÇçÐðÑñÝßÞþ$¿¡Š";
    for (const auto& row : kDrawnRows) {
        produced += row.forms;
    }
    for (const char32_t c : produced) {
        const auto bytes = codepage::encode(text(std::u32string(1, c)).toStdU16String(), 1252);
        ASSERT_EQ(bytes.size(), 1u);
        // Windows-1252 agrees with Unicode from 0xA0 to 0xFF, so the byte equals the code point
        // there, as for ASCII's $. Š is U+0160 and has the byte 0x8A.
        const unsigned expected = c == U'Š' ? 0x8A : static_cast<unsigned>(c);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), expected);
    }
}

TEST(AccentText, TheRunGeneratorStartsTheSameSequenceEveryRun) {
    // Two fresh generators side by side stand for two runs; their values must be equal to the last
    // bit.
    glimmer::RunGenerator first, second;
    for (int i = 0; i < 100; ++i) {
        const double v = first.next();
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
        EXPECT_EQ(v, second.next());
    }
}

} // namespace
