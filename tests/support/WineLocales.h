#pragma once
// The code page that a program picks for a locale, against GetACP() of a 32-bit Windows program
// started under Wine in that locale. The locales are made with localedef in a folder of the
// test's own and reached through LOCPATH, by the test and by Wine alike.
#include "support/Locales.h"
#include "support/WinePrograms.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifndef ACP_PROBE
#error "ACP_PROBE must name the program that prints GetACP()"
#endif

// One start: the three locale variables (empty is unset), and what Wine gives for them. The
// program runs in the test's work folder, where the locales are made in "locales".
struct LocaleCase {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    unsigned wine;                 // GetACP() as measured with Wine 8 on Debian 12
    const char* locPath = nullptr; // LOCPATH as given; by default the made locales' full path
};

// The locales made for the cases; "hu_HU.ISO-8859-2" is left unmade on purpose. ko_KR.EUC-KR is
// kept as ko_KR.euckr, which glibc's locale.alias also names ko_KR.
inline const char* const kMadeLocales[] = {
    "en_US.UTF-8", "de_DE.UTF-8", "pl_PL.UTF-8", "cs_CZ.UTF-8",       "hu_HU.UTF-8", "ru_RU.UTF-8",
    "tr_TR.UTF-8", "el_GR.UTF-8", "ja_JP.UTF-8", "sr_RS.UTF-8@latin", "hi_IN.UTF-8", "ko_KR.EUC-KR",
};

// Long names: ten of a character, and a hundred.
#define BGATE_TEN(c) c c c c c c c c c c
#define BGATE_HUNDRED(c) BGATE_TEN(BGATE_TEN(c))

inline constexpr LocaleCase kLocaleCases[] = {
    {"", "", "C", 1252},
    {"", "", "", 1252},
    {"", "", "en_US.UTF-8", 1252},
    {"", "", "de_DE.UTF-8", 1252},
    {"", "", "pl_PL.UTF-8", 1250},
    {"", "", "cs_CZ.UTF-8", 1250},
    {"", "", "hu_HU.UTF-8", 1250},
    {"", "", "ru_RU.UTF-8", 1251},
    {"", "", "tr_TR.UTF-8", 1254},
    {"", "", "el_GR.UTF-8", 1253},
    {"", "", "ja_JP.UTF-8", 932},
    // The script of a modifier counts; sr-RS alone is no locale of Wine's.
    {"", "", "sr_RS.UTF-8@latin", 1250},
    // A locale with no ANSI code page of its own runs with UTF-8.
    {"", "", "hi_IN.UTF-8", 65001},
    // LC_ALL before LC_CTYPE before LANG.
    {"ru_RU.UTF-8", "pl_PL.UTF-8", "el_GR.UTF-8", 1251},
    {"", "tr_TR.UTF-8", "pl_PL.UTF-8", 1254},
    {"C", "", "pl_PL.UTF-8", 1252},
    // A locale the C library cannot load leaves "C", whose name Wine takes from LC_ALL alone.
    {"", "", "hu_HU.ISO-8859-2", 1252},
    {"", "hu_HU.ISO-8859-2", "", 1252},
    {"hu_HU.ISO-8859-2", "", "", 1250},
    // Names Wine finds in LC_ALL, none of them made: language, script and territory, in any
    // case, the charset and other modifiers passed over.
    {"PL_pl", "", "", 1250},
    {"pl_PL.", "", "", 1250},
    {"pl_PL@euro", "", "", 1250},
    {"pl@latin", "", "", 1252},
    {"pl_", "", "", 1252},
    {"pl_PL_x", "", "", 1252},
    {".UTF-8", "", "", 1252},
    {"POSIX", "", "", 1252},
    {"uz_UZ@cyrillic", "", "", 1251},
    {"ku_IQ@arabic", "", "", 1256},
    {"mn_MN@mongolian", "", "", 65001},
    {"zh_TW@radstr", "", "", 950},
    {"zh_CN", "", "", 936},
    {"zh_HK", "", "", 950},
    {"ko_KR", "", "", 949},
    {"th_TH", "", "", 874},
    {"vi_VN", "", "", 1258},
    {"he_IL", "", "", 1255},
    {"ar_EG", "", "", 1256},
    {"lt_LT", "", "", 1257},
    // An alias Wine knows, a territory of a language that Wine has no locale number for, and
    // one it has no locale for at all.
    {"sd_PK", "", "", 1256},
    {"ru_UA", "", "", 1252},
    {"sr_RS", "", "", 1252},
    // A script before the territory, as in Wine's own names, and Central Kurdish.
    {"zh_Hant_TW", "", "", 950},
    {"zh_Hans_CN", "", "", 936},
    {"sr_Latn_RS", "", "", 1250},
    {"sr_Cyrl_RS", "", "", 1251},
    {"ckb_IQ", "", "", 1256},
    {"ckb_Arab_IQ", "", "", 1252},
    {"sr_Latn_RS@cyrillic", "", "", 1252},
    // The C library finds a locale under its name with the codeset written as it is or
    // normalized ("utf8"), or with less of the name; never one of another codeset.
    {"", "", "pl_PL.utf8", 1252},
    {"", "", "pl_PL", 1252},
    {"", "", "ru_RU.ISO-8859-5", 1252},
    // The C library follows locale.alias: ko_KR is ko_KR.eucKR, which Wine names by ko_KR.
    {"", "", "ko_KR", 949},
    {"", "ko_KR", "pl_PL.UTF-8", 949},
    // A relative LOCPATH is taken from the program's working folder.
    {"", "", "pl_PL.UTF-8", 1250, "locales"},
    {"", "", "ru_RU.UTF-8", 1251, "./locales/"},
    {"", "", "pl_PL.UTF-8", 1252, "elsewhere"},
    // A name of 255 bytes whose codeset is all digits loads nothing.
    {"", "",
     "pl_PL." BGATE_HUNDRED("7") BGATE_HUNDRED("7") BGATE_TEN("7") BGATE_TEN("7") BGATE_TEN("7")
         BGATE_TEN("7") "777777777",
     1252},
    // Wine takes no name of 85 bytes or more from LC_ALL.
    {"pl_PL." BGATE_HUNDRED("x") BGATE_HUNDRED("x") BGATE_HUNDRED("x"), "", "", 1252},
    {"pl_PL." BGATE_TEN("x") BGATE_TEN("x") BGATE_TEN("x") BGATE_TEN("x") BGATE_TEN("x")
         BGATE_TEN("x") BGATE_TEN("x") "xxxxxxxx",
     "", "", 1250},
    {"pl_PL." BGATE_TEN("x") BGATE_TEN("x") BGATE_TEN("x") BGATE_TEN("x") BGATE_TEN("x")
         BGATE_TEN("x") BGATE_TEN("x") "xxxxxxxxx",
     "", "", 1252},
};

inline std::string describe(const LocaleCase& c) {
    return std::string("LC_ALL=") + c.lcAll + " LC_CTYPE=" + c.lcCtype + " LANG=" + c.lang +
           (c.locPath ? std::string(" LOCPATH=") + c.locPath : std::string());
}

// The locales, a Wine prefix and the probe, made once for the test program.
class WineLocales {
public:
    // Empty when all is ready, else why not.
    QString prepare() {
        if (!m_work.isValid())
            return QStringLiteral("no temporary folder");
        m_locales = m_work.filePath(QStringLiteral("locales"));
        QDir().mkpath(m_locales);
        std::vector<QString> made(std::begin(kMadeLocales), std::end(kMadeLocales));
        if (const QString failure = makeLocales(m_locales, made); !failure.isEmpty())
            return failure;
        if (!QDir(m_locales).rename(QStringLiteral("ko_KR.EUC-KR"), QStringLiteral("ko_KR.euckr")))
            return QStringLiteral("the Korean locale could not be renamed");
        m_prefix = m_work.filePath(QStringLiteral("prefix"));
        const WineResult boot =
            runWine(m_prefix, QStringLiteral("wineboot"), {QStringLiteral("-i")});
        if (boot.code != 0)
            return QStringLiteral("wineboot failed: ") + boot.output;
        // One server for all the probes, so that none of them meets a server on its way out.
        runWine(m_prefix, QStringLiteral("wineserver"), {QStringLiteral("-p")}, 30);
        // The program's own lookups find the same locales.
        ::setenv("LOCPATH", QFile::encodeName(m_locales).constData(), 1);
        return {};
    }

    ~WineLocales() {
        if (!m_prefix.isEmpty())
            runWine(m_prefix, QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30);
    }

    // The environment of a program started in this case's locale.
    QProcessEnvironment environment(const LocaleCase& c) const {
        QProcessEnvironment env = wineEnvironment(m_prefix);
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE", "LC_MESSAGES"})
            env.remove(QLatin1String(name));
        const std::pair<const char*, const char*> set[] = {
            {"LC_ALL", c.lcAll}, {"LC_CTYPE", c.lcCtype}, {"LANG", c.lang}};
        for (const auto& [name, value] : set) {
            if (*value)
                env.insert(QLatin1String(name), QLatin1String(value));
        }
        env.insert(QStringLiteral("LOCPATH"), c.locPath ? QString::fromUtf8(c.locPath) : m_locales);
        return env;
    }

    // The working folder of every program started in a case, where "locales" is.
    QString workFolder() const { return m_work.path(); }

    // GetACP() of the probe started under Wine in this case's locale; 0 when it did not run,
    // with Wine's words in *said.
    unsigned wineCodePage(const LocaleCase& c, QString* said) const {
        QProcess probe;
        probe.setProcessEnvironment(environment(c));
        probe.setWorkingDirectory(workFolder());
        probe.setStandardInputFile(QProcess::nullDevice());
        probe.start(QStringLiteral("wine"), {QStringLiteral(ACP_PROBE)});
        if (!probe.waitForFinished(60000)) {
            probe.kill();
            probe.waitForFinished(1000);
        }
        *said = QString::fromLocal8Bit(probe.readAllStandardError());
        return probe.readAllStandardOutput().trimmed().toUInt();
    }

private:
    QTemporaryDir m_work{QDir::currentPath() + QStringLiteral("/wine-locales-XXXXXX")};
    QString m_locales;
    QString m_prefix;
};

// A program's test gives a type with `static unsigned codePage(const WineLocales&, const
// LocaleCase&)`, the code page that program picks in that case, and instantiates
// WineCodePageCases with it.
template <class Program> class WineCodePageCases : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveWine32())
            return;
        s_locales = new WineLocales;
        s_failure = s_locales->prepare();
    }
    static void TearDownTestSuite() {
        delete s_locales;
        s_locales = nullptr;
    }
    void SetUp() override {
        if (!haveWine32())
            GTEST_SKIP()
                << "wine32 (Debian's wine32:i386) is not installed: no 32-bit program runs";
        ASSERT_TRUE(s_failure.isEmpty()) << s_failure.toStdString();
    }

    static inline WineLocales* s_locales = nullptr;
    static inline QString s_failure;
};
TYPED_TEST_SUITE_P(WineCodePageCases);

TYPED_TEST_P(WineCodePageCases, EachLocaleGetsTheCodePageWineGivesAWindowsProgram) {
    for (const LocaleCase& c : kLocaleCases) {
        QString said;
        const unsigned wine = this->s_locales->wineCodePage(c, &said);
        EXPECT_EQ(wine, c.wine) << "Wine itself, " << describe(c) << ": " << said.toStdString();
        EXPECT_EQ(TypeParam::codePage(*this->s_locales, c), wine) << describe(c);
    }
}

REGISTER_TYPED_TEST_SUITE_P(WineCodePageCases, EachLocaleGetsTheCodePageWineGivesAWindowsProgram);
