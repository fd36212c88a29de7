// Whether a program's C library has a locale, judged from the files glibc would load it from:
// the folders of a LOCPATH and then the system's folder, else the system's archive and folder.
// The cases are as Debian 12's glibc loads them (checked with `locale charmap`). Made here with
// localedef in folders of the test's own: an archive through its --prefix, folders as LOCPATH has
// them.
#include "codepage/LocaleFiles.h"

#include "support/Locales.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LocaleFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_work = new QTemporaryDir(QDir::currentPath() + QStringLiteral("/locale-files-XXXXXX"));
        const QString root = s_work->path();
        QDir().mkpath(root + QStringLiteral("/system/usr/lib/locale"));
        // The archive as Debian's locales package makes it: pl_PL.UTF-8, and ru_RU in ISO-8859-5.
        for (const QStringList& args :
             {QStringList{QStringLiteral("-i"), QStringLiteral("pl_PL"), QStringLiteral("-f"),
                          QStringLiteral("UTF-8"), QStringLiteral("pl_PL.UTF-8")},
              QStringList{QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
                          QStringLiteral("ISO-8859-5"), QStringLiteral("ru_RU")}}) {
            QProcess localedef;
            localedef.setProcessChannelMode(QProcess::MergedChannels);
            localedef.start(
                QStringLiteral("localedef"),
                QStringList{QStringLiteral("--prefix=") + root + QStringLiteral("/system")} + args);
            if (!localedef.waitForFinished(120000) || localedef.exitCode() != 0) {
                s_failure = QStringLiteral("localedef failed: ") +
                            QString::fromLocal8Bit(localedef.readAll());
                return;
            }
        }
        // LOCPATH's folders: pl_PL.UTF-8 in one, a Hungarian ISO-8859-2 locale named hu_HU in
        // another.
        s_failure = makeLocales(root + QStringLiteral("/one"), {QStringLiteral("pl_PL.UTF-8")});
        if (s_failure.isEmpty())
            s_failure =
                makeLocales(root + QStringLiteral("/two"), {QStringLiteral("hu_HU.ISO-8859-2")});
        if (s_failure.isEmpty() &&
            !QDir(root + QStringLiteral("/two"))
                 .rename(QStringLiteral("hu_HU.ISO-8859-2"), QStringLiteral("hu_HU")))
            s_failure = QStringLiteral("the Hungarian locale could not be renamed");
    }
    static void TearDownTestSuite() {
        delete s_work;
        s_work = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_failure.isEmpty()) << s_failure.toStdString(); }

    static std::string path(const char* name) {
        return (s_work->path() + QLatin1String(name)).toStdString();
    }

    static inline QTemporaryDir* s_work = nullptr;
    static inline QString s_failure;
};

TEST_F(LocaleFiles, TheSystemsArchiveHoldsEachLocaleUnderItsNormalizedName) {
    const codepage::SystemLocales system{path("/system/usr/lib/locale/locale-archive"),
                                         path("/system/usr/lib/locale")};
    const struct {
        const char* name;
        bool loads;
    } cases[] = {
        {"pl_PL.UTF-8", true},
        {"pl_PL.utf8", true},
        {"pl_PL.utf-8", true},
        {"pl_PL", false},
        {"pl", false},
        {"ru_RU", true},
        {"ru_RU.ISO-8859-5", true},
        {"ru_RU.iso88595", true},
        {"ru_RU.UTF-8", false},
        {"de_DE.UTF-8", false},
        {"C", true},
        {"POSIX", true},
        {"../pl_PL.UTF-8", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codepage::hasCharacterLocale(c.name, "", system), c.loads) << c.name;
}

// With a LOCPATH its folders count before the system's; a name is also found with less of it (the
// modifier, codeset or territory left out), but only in the codeset it names.
TEST_F(LocaleFiles, ALocPathsFoldersComeBeforeTheSystemsFolder) {
    const std::string both = path("/one") + ":" + path("/two");
    const std::string withEmpty = "::" + path("/two") + ":";
    const struct {
        const char* name;
        std::string locPath;
        bool loads;
    } cases[] = {
        {"pl_PL.UTF-8", path("/one"), true},
        {"pl_PL.UTF-8@euro", path("/one"), true},
        {"pl_PL.utf8", path("/one"), false},
        {"pl_PL", path("/one"), false},
        {"ru_RU", path("/one"), false},
        {"pl_PL.UTF-8", path("/two"), false},
        {"hu_HU", path("/two"), true},
        {"hu_HU.ISO-8859-2", path("/two"), true},
        {"hu_HU.iso88592", path("/two"), true},
        {"hu_HU.UTF-8", path("/two"), false},
        {"pl_PL.UTF-8", both, true},
        {"hu_HU", both, true},
        {"hu_HU", withEmpty, true},
        {"ru_RU", path("/system/usr/lib/locale"), false},
        {"pl_PL.UTF-8", path("/nowhere"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codepage::hasCharacterLocale(c.name, c.locPath), c.loads)
            << c.name << " in " << c.locPath;
    // After LOCPATH's folders glibc looks in the system's folder, but not in its archive.
    const codepage::SystemLocales system{path("/system/usr/lib/locale/locale-archive"),
                                         path("/two")};
    EXPECT_TRUE(codepage::hasCharacterLocale("hu_HU", path("/one"), system));
    EXPECT_TRUE(codepage::hasCharacterLocale("pl_PL.UTF-8", path("/one"), system));
    EXPECT_FALSE(codepage::hasCharacterLocale("ru_RU", path("/one"), system));
    EXPECT_TRUE(codepage::hasCharacterLocale("ru_RU", "", system));
}

TEST(LocaleCodeset, IsComparedAsGlibcNormalizesIt) {
    EXPECT_EQ(codepage::normalizedCodeset("UTF-8"), "utf8");
    EXPECT_EQ(codepage::normalizedCodeset("ISO-8859-2"), "iso88592");
    EXPECT_EQ(codepage::normalizedCodeset("8859-2"), "iso88592");
    EXPECT_EQ(codepage::normalizedCodeset("eucJP"), "eucjp");
    EXPECT_EQ(codepage::normalizedCodeset(""), "iso");
}

} // namespace
