/*
 * Feeds settings texts and environment assignments to the loader and checks two results together:
 * the settings that come out and the problems reported on the way. The table rows describe files
 * only as strings; the load test writes them into a temporary folder, builds the environment in
 * memory and passes both to AppSettings::load. Expected settings are a default-constructed
 * AppSettings with a few fields changed, so a row does not depend on what the defaults are. A
 * second table checks how the text of the update key turns into bytes, without going through load.
 */
#include "core/config/app_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets AppSettings travel through QVariant, which is how QTest stores table columns. It has to
// stand outside any namespace and ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(AppSettings)

namespace QTest {
// QCOMPARE calls this to print both sides when two settings differ. A field left out here would
// still be able to fail the comparison, but the two printed texts could then look the same.
template<>
char *toString(const AppSettings &s)
{
    // QTest frees the returned text with delete[], so it must come from qstrdup, which allocates
    // with new[]. The copy is also needed because the UTF-8 buffer dies at the end of this
    // statement.
    return qstrdup(QStringList{s.backendUrl, s.backendPublishableKey, s.fundQuoteHost, s.fundQuoteReferer,
                               s.updateServer, s.updatePublicKey, s.aiDefaultBaseUrl}
                       .join(QStringLiteral(" | "))
                       .toUtf8());
}
} // namespace QTest

namespace {

// A valid key in both spellings: 32 bytes 0x00..0x1f.
const QString keyHex = QStringLiteral("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
// 44 characters: 30 bytes give 40, and the last two bytes give three more and one '=' of padding.
const QString keyBase64 = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");

// The callable must take its argument by reference; taken by value, its changes would be lost and
// the row would expect plain defaults.
template<typename Change>
AppSettings defaultsWith(Change change)
{
    AppSettings settings;
    change(settings);
    return settings;
}

} // namespace

// QTest runs the slots by name: the one ending in _data fills the table, then its partner runs
// once for each row.
class TestAppSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data()
    {
        // files: contents of first.conf, second.conf, ... in order of precedence; a null
        // text stands for a file that does not exist. Problems name files without their folder.
        QTest::addColumn<QStringList>("files");
        // Entries are written NAME=value; load() splits them at the first '='.
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<AppSettings>("expected");
        // Compared as a list, so the order of the messages counts as well as their wording.
        QTest::addColumn<QStringList>("problems");

        // Both strings are null, so both paths are handed over without a file behind them. A
        // missing file must not count as a problem.
        QTest::newRow("nothing set: defaults")
            << QStringList{QString(), QString()} << QStringList{} << AppSettings{} << QStringList{};

        // The mark becomes the bytes EF BB BF in front of the first '#'. If it were not skipped,
        // that line would no longer start as a comment and would be reported as a problem.
        QTest::newRow("every key, with comments, blanks, CRLF and a byte-order mark")
            << QStringList{QString(QChar(0xFEFF)) +
                           QStringLiteral("# Pennyloft settings\r\n"
                                          "\r\n"
                                          "backend_url = https://abc.supabase.co/\r\n"
                                          "backend_key=sb_publishable_123\r\n"
                                          "   fund_quote_host   =   quotes.example.cn:8080   \r\n"
                                          "fund_quote_referer = http://finance.example.cn\r\n"
                                          "update_server = https://dl.example.com/pennyloft/\r\n"
                                          "update_public_key = ") +
                           keyHex +
                           QStringLiteral("\r\n  # indented comment\r\n"
                                          "ai_default_base_url = https://ai.example.com/v1\r\n")}
            << QStringList{} << defaultsWith([](AppSettings &s) {
                   // The slash at the end of the address in the file is gone here; the update
                   // server below loses its slash in the same way.
                   s.backendUrl = QStringLiteral("https://abc.supabase.co");
                   s.backendPublishableKey = QStringLiteral("sb_publishable_123");
                   // The blanks around key and value are dropped, while the port stays part of the
                   // host.
                   s.fundQuoteHost = QStringLiteral("quotes.example.cn:8080");
                   s.fundQuoteReferer = QStringLiteral("http://finance.example.cn");
                   s.updateServer = QStringLiteral("https://dl.example.com/pennyloft");
                   s.updatePublicKey = keyHex;
                   s.aiDefaultBaseUrl = QStringLiteral("https://ai.example.com/v1");
               })
            << QStringList{};

        // Later files win key by key, not as a whole: the second file replaces backend_url, and
        // backend_key from the first one survives.
        QTest::newRow("the user's file beats the program's, which still fills the rest")
            << QStringList{QStringLiteral("backend_url = https://shipped.example.com\n"
                                          "backend_key = shipped\n"),
                           QStringLiteral("backend_url = https://mine.example.com\n")}
            << QStringList{} << defaultsWith([](AppSettings &s) {
                   s.backendUrl = QStringLiteral("https://mine.example.com");
                   s.backendPublishableKey = QStringLiteral("shipped");
               })
            << QStringList{};

        // The expected settings leave backendUrl alone, because the empty variable must undo the
        // shipped address and bring back the default, not leave an empty URL.
        QTest::newRow("environment beats files; an empty backend URL means the embedded one")
            << QStringList{QStringLiteral("backend_url = https://shipped.example.com\n"
                                          "update_server = https://a.example.com\n")}
            << QStringList{QStringLiteral("PENNYLOFT_BACKEND_URL="),
                           QStringLiteral("PENNYLOFT_UPDATE_SERVER=https://b.example.com"),
                           QStringLiteral("PENNYLOFT_UPDATE_PUBLIC_KEY=") + keyBase64,
                           QStringLiteral("PENNYLOFT_AI_BASE_URL=http://localhost:11434/v1")}
            << defaultsWith([](AppSettings &s) {
                   s.updateServer = QStringLiteral("https://b.example.com");
                   // The key is stored in the spelling it was given in, so base64 is not rewritten
                   // as hex.
                   s.updatePublicKey = keyBase64;
                   s.aiDefaultBaseUrl = QStringLiteral("http://localhost:11434/v1");
               })
            << QStringList{};

        // Only the first '=' separates key from value, and a '#' after other text starts no
        // comment, so a=b#c arrives whole.
        QTest::newRow("'=' and '#' inside a value belong to it")
            << QStringList{QStringLiteral("backend_key = a=b#c\n")} << QStringList{}
            << defaultsWith([](AppSettings &s) { s.backendPublishableKey = QStringLiteral("a=b#c"); }) << QStringList{};

        // Covers the IPv4 and IPv6 loopback addresses. The square brackets must stay, since they
        // separate the IPv6 address from its port.
        QTest::newRow("plain http only to this computer")
            << QStringList{QStringLiteral("backend_url = http://127.0.0.1:54321\n"
                                          "ai_default_base_url = http://[::1]:8000/v1\n")}
            << QStringList{} << defaultsWith([](AppSettings &s) {
                   s.backendUrl = QStringLiteral("http://127.0.0.1:54321");
                   s.aiDefaultBaseUrl = QStringLiteral("http://[::1]:8000/v1");
               })
            << QStringList{};

        QTest::newRow("malformed lines are reported with file and line; good lines still apply")
            << QStringList{QStringLiteral("backend_url https://a.example.com\n"
                                          "colour = blue\n"
                                          "= orphan\n"
                                          "backend_url = http://b.example.com\n"
                                          "update_server = ftp://c.example.com\n"
                                          "fund_quote_host = hq.sinajs.cn/list\n"
                                          "fund_quote_referer =\n"
                                          "update_public_key = 0011\n"
                                          "ai_default_base_url = https://good.example.com/v1\n"
                                          "backend_url = https://d.example.com?x=1\n"),
                           QStringLiteral("\n\nBACKEND_URL = https://e.example.com\n")}
            << QStringList{}
            << defaultsWith([](AppSettings &s) { s.aiDefaultBaseUrl = QStringLiteral("https://good.example.com/v1"); })
            << QStringList{
                   QStringLiteral("first.conf:1: expected \"key = value\""),
                   QStringLiteral("first.conf:2: unknown key \"colour\""),
                   QStringLiteral("first.conf:3: a key is missing before '='"),
                   QStringLiteral("first.conf:4: backend_url \"http://b.example.com\" must use https (plain http only "
                                  "for localhost)"),
                   QStringLiteral("first.conf:5: update_server \"ftp://c.example.com\" is not an http(s) address"),
                   QStringLiteral("first.conf:6: fund_quote_host \"hq.sinajs.cn/list\" is not a host name (with an "
                                  "optional :port)"),
                   QStringLiteral("first.conf:7: fund_quote_referer must not be empty"),
                   QStringLiteral("first.conf:8: update_public_key is not an Ed25519 public key (64 hex digits or "
                                  "base64 of 32 bytes)"),
                   QStringLiteral("first.conf:10: backend_url \"https://d.example.com?x=1\" is not an http(s) address"),
                   QStringLiteral("second.conf:3: unknown key \"BACKEND_URL\""),
               };

        // The problems are expected with FUND_QUOTE_HOST first, although the row assigns
        // UPDATE_SERVER first: the order of assignment has no influence. An empty host is an
        // error, unlike the empty backend URL above.
        QTest::newRow("a bad environment value is reported and the file's value stays")
            << QStringList{QStringLiteral("update_server = https://a.example.com\n")}
            << QStringList{QStringLiteral("PENNYLOFT_UPDATE_SERVER=download server"),
                           QStringLiteral("PENNYLOFT_FUND_QUOTE_HOST=")}
            << defaultsWith([](AppSettings &s) { s.updateServer = QStringLiteral("https://a.example.com"); })
            << QStringList{
                   QStringLiteral(
                       "PENNYLOFT_FUND_QUOTE_HOST: fund_quote_host \"\" is not a host name (with an optional :port)"),
                   QStringLiteral(
                       "PENNYLOFT_UPDATE_SERVER: update_server \"download server\" is not an http(s) address"),
               };
    }

    void load()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, environment);
        QFETCH(AppSettings, expected);
        QFETCH(QStringList, problems);

        // Each row gets a fresh folder, removed when this object goes out of scope, so files of
        // one row cannot leak into the next.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // One name per possible file: a row with a third file needs a third name here, or
        // names.at(i) runs out of range.
        const QStringList names = {QStringLiteral("first.conf"), QStringLiteral("second.conf")};
        QStringList paths;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Added before the null check on purpose, so that load also receives the paths of
            // files that do not exist.
            paths.append(dir.filePath(names.at(i)));
            // Tests for null, not for empty: an empty but non-null text would create an empty
            // file.
            if (files.at(i).isNull())
                continue;
            QFile file(paths.last());
            // Opened without QIODevice::Text, so line ends reach the disk as the row spells them.
            // The file is closed, and its buffer written, when it goes out of scope at the end of
            // the pass.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(files.at(i).toUtf8());
        }
        // Starts out empty instead of copying the process's environment, so variables set on the
        // machine do not reach load.
        QProcessEnvironment env;
        for (const QString &assignment : environment) {
            // The first '=' is the right one even when the value ends in one, as the base64 key
            // does. With nothing after it, as in PENNYLOFT_BACKEND_URL=, the variable is set to an
            // empty value.
            const qsizetype equals = assignment.indexOf(QLatin1Char('='));
            env.insert(assignment.left(equals), assignment.mid(equals + 1));
        }

        QStringList reported;
        // Load appends its messages to the third argument. A mismatch here ends the row, so the
        // problems are compared only once the settings agree.
        QCOMPARE(AppSettings::load(paths, env, reported), expected);
        // The folder has a different name in each run; without it a message starts with
        // first.conf, as the table spells it.
        reported.replaceInStrings(dir.path() + QLatin1Char('/'), QString());
        QCOMPARE(reported, problems);
    }

    void publicKeyBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("hex") << keyHex << true;
        QTest::newRow("upper-case hex") << keyHex.toUpper() << true;
        QTest::newRow("base64") << keyBase64 << true;
        // 63 digits, so the last byte would be incomplete.
        QTest::newRow("hex one digit short") << keyHex.chopped(1) << false;
        // 31 bytes also encode to 44 characters, this time with two '=' at the end. The length of
        // the text alone therefore cannot tell this key from a good one; the decoded length must
        // be checked.
        QTest::newRow("base64 of 31 bytes") << QString::fromLatin1(QByteArray(31, '\x01').toBase64()) << false;
    }

    void publicKeyBytes()
    {
        QFETCH(QString, text);
        QFETCH(bool, usable);
        AppSettings settings;
        // Set directly, past the checks in load, so updatePublicKeyBytes has to cope with unusable
        // text itself.
        settings.updatePublicKey = text;
        QByteArray expected;
        // For an unusable key the loop does not start and the expected result stays empty.
        // Otherwise it collects the bytes 0 to 31, the same ones that keyHex and keyBase64 spell.
        for (char byte = 0; usable && byte < 32; ++byte)
            expected.append(byte);
        QCOMPARE(settings.updatePublicKeyBytes(), expected);
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_app_settings.moc"
