#include "core/store/preference_file.h"
#include "core/store/preferences_store.h"

#include "await_result.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestPreferencesStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_dir = m_root->filePath(QStringLiteral("prefs"));
    }

    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("hello");
        QTest::newRow("empty") << QString();
        QTest::newRow("chinese, lines, json") << QStringLiteral("[{\"name\":\"现金\"}]\r\n第二行\n");
        QTest::newRow("looks like a list file") << QStringLiteral("list\n[\"a\"]");
        QTest::newRow("nul and surrogate pair") << QString(QChar(0)) + QStringLiteral("💰") + QString(QChar(0));
    }

    void textsRoundTrip()
    {
        QFETCH(QString, value);
        {
            PreferencesStore store(m_dir);
            QCOMPARE(QCoro::waitFor(store.getString(QStringLiteral("k"))), std::nullopt);
            QCoro::waitFor(store.setString(QStringLiteral("k"), value));
            QCOMPARE(QCoro::waitFor(store.getString(QStringLiteral("k"))), value);
        }
        // What one store wrote, the next one (the program's next start) reads.
        PreferencesStore reopened(m_dir);
        QCOMPARE(QCoro::waitFor(reopened.getString(QStringLiteral("k"))), value);
    }

    // A text written as UTF-8 bytes is the same text as one written as a QString, either way
    // round: the offline snapshots go in and out as bytes, other keys as QStrings.
    void utf8TextsAreTheSameTexts_data() { textsRoundTrip_data(); }

    void utf8TextsAreTheSameTexts()
    {
        QFETCH(QString, value);
        PreferencesStore store(m_dir);
        QCOMPARE(QCoro::waitFor(store.getUtf8Text(QStringLiteral("k"))), std::nullopt);
        QCoro::waitFor(store.setUtf8Text(QStringLiteral("k"), value.toUtf8()));
        QCOMPARE(QCoro::waitFor(store.getString(QStringLiteral("k"))), value);
        QCOMPARE(QCoro::waitFor(store.getUtf8Text(QStringLiteral("k"))), value.toUtf8());
        QCoro::waitFor(store.setString(QStringLiteral("other"), value));
        QCOMPARE(QCoro::waitFor(store.getUtf8Text(QStringLiteral("other"))), value.toUtf8());
    }

    void listsRoundTrip_data()
    {
        QTest::addColumn<QStringList>("value");
        QTest::newRow("empty list") << QStringList();
        QTest::newRow("one empty text") << QStringList{QString()};
        QTest::newRow("categories") << QStringList{QStringLiteral("餐饮"), QStringLiteral("交通")};
        QTest::newRow("quotes, commas, newlines")
            << QStringList{QStringLiteral("a,\"b\""), QStringLiteral("c\nd"), QStringLiteral("\\")};
    }

    void listsRoundTrip()
    {
        QFETCH(QStringList, value);
        {
            PreferencesStore store(m_dir);
            QCOMPARE(QCoro::waitFor(store.getStringList(QStringLiteral("k"))), std::nullopt);
            QCoro::waitFor(store.setStringList(QStringLiteral("k"), value));
        }
        PreferencesStore reopened(m_dir);
        QCOMPARE(QCoro::waitFor(reopened.getStringList(QStringLiteral("k"))), value);
    }

    // Rows of varying length with a character outside the BMP in each, so that somewhere in
    // 30 MB a surrogate pair straddles any fixed-size piece the text may be written in.
    void thirtyMegabyteText()
    {
        QString snapshot;
        snapshot.reserve(30'000'000);
        while (snapshot.size() < 30'000'000)
            snapshot += QStringLiteral("{\"id\":%1,\"note\":\"午餐💰\"},").arg(snapshot.size());
        PreferencesStore store(m_dir);
        QCoro::waitFor(store.setString(QStringLiteral("cache_transactions"), snapshot));
        QCOMPARE(QCoro::waitFor(store.getString(QStringLiteral("cache_transactions"))), snapshot);
    }

    // Writing or removing one key leaves every other key's file as it was.
    void keysAreIndependent()
    {
        PreferencesStore store(m_dir);
        QCoro::waitFor(store.setString(QStringLiteral("cache_accounts"), QStringLiteral("accounts")));
        QCoro::waitFor(store.setStringList(QStringLiteral("custom_expense_categories"), {QStringLiteral("宠物")}));
        const QStringList before = filesIn(m_dir);
        QCOMPARE(before.size(), 2);
        QHash<QString, QDateTime> modified;
        QHash<QString, QString> contents;
        for (const QString &name : before) {
            const QString path = QDir(m_dir).filePath(name);
            modified.insert(name, QFileInfo(path).lastModified());
            contents.insert(name, readFile(path));
        }

        QTest::qWait(20);
        QCoro::waitFor(store.setString(QStringLiteral("cache_transactions"), QString(1'000'000, u'x')));
        QCoro::waitFor(store.setString(QStringLiteral("cache_transactions"), QStringLiteral("y")));
        QCoro::waitFor(store.remove(QStringLiteral("cache_transactions")));

        QCOMPARE(filesIn(m_dir), before);
        for (const QString &name : before) {
            const QString path = QDir(m_dir).filePath(name);
            QCOMPARE(QFileInfo(path).lastModified(), modified.value(name));
            QCOMPARE(readFile(path), contents.value(name));
        }
    }

    // Writes and reads run off the calling thread, in the order they were started: the last
    // write of a key wins, a read started after a write sees it, and closing the store does not
    // lose a write that was started.
    void operationsKeepTheirOrder()
    {
        auto store = std::make_unique<PreferencesStore>(m_dir);
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 40; ++i) {
            // A large value first, so a store that ran writes side by side would finish it last.
            const QString value = i == 0 ? QString(5'000'000, u'z') : QString::number(i);
            writes.push_back(store->setString(QStringLiteral("k"), value));
        }
        QCOMPARE(QCoro::waitFor(store->getString(QStringLiteral("k"))), QStringLiteral("39"));

        auto removal = store->remove(QStringLiteral("k"));
        QCOMPARE(QCoro::waitFor(store->getString(QStringLiteral("k"))), std::nullopt);

        auto lastWrite = store->setStringList(QStringLiteral("k"), {QStringLiteral("kept")});
        store.reset();
        PreferencesStore reopened(m_dir);
        QCOMPARE(QCoro::waitFor(reopened.getStringList(QStringLiteral("k"))), QStringList{QStringLiteral("kept")});
    }

    // A caller waiting on a store that is closed meanwhile stays suspended: its frame reaches
    // into objects that went with the store (a repository holding a reference to it), so
    // resuming it would touch freed memory.
    void closingResumesNoWaitingCaller()
    {
        auto store = std::make_unique<PreferencesStore>(m_dir);
        bool resumed = false;
        const auto reader = [](PreferencesStore *store, bool *resumed) -> QCoro::Task<> {
            co_await store->getString(QStringLiteral("k"));
            *resumed = true;
        };
        QCoro::Task<> reading = reader(store.get(), &resumed);
        store.reset();
        QTest::qWait(50);
        QVERIFY(!resumed);

        // An open store resumes its callers as usual.
        PreferencesStore open(m_dir);
        QCoro::Task<> readingOpen = reader(&open, &resumed);
        QTRY_VERIFY(resumed);
    }

    // A key, whatever it holds, names one file directly inside the store's directory, and
    // distinct keys name distinct files.
    void hostileKeysStayInside_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("parent") << QStringLiteral("../x");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("subfolder") << QStringLiteral("a/b");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
        QTest::newRow("backslash") << QStringLiteral("..\\x");
        QTest::newRow("drive") << QStringLiteral("C:x");
        QTest::newRow("device name") << QStringLiteral("con");
        QTest::newRow("escape look-alike") << QStringLiteral("%2E%2E");
        QTest::newRow("chinese") << QStringLiteral("分类");
    }

    void hostileKeysStayInside()
    {
        QFETCH(QString, key);
        PreferencesStore store(m_dir);
        QCoro::waitFor(store.setString(key, key));
        QCOMPARE(filesIn(m_root->path()), QStringList{QStringLiteral("prefs")});
        QCOMPARE(filesIn(m_dir).size(), 1);
        QCOMPARE(QCoro::waitFor(store.getString(key)), key);

        // A neighbour key made of the same letters keeps its own value.
        const QString neighbour = QStringLiteral("x") + key;
        QCoro::waitFor(store.setString(neighbour, neighbour));
        QCOMPARE(QCoro::waitFor(store.getString(key)), key);
        QCoro::waitFor(store.remove(key));
        QCOMPARE(filesIn(m_dir).size(), 1);
        QCOMPARE(QCoro::waitFor(store.getString(neighbour)), neighbour);
    }

    void keysDifferingInCaseStayApart()
    {
        PreferencesStore store(m_dir);
        QCoro::waitFor(store.setString(QStringLiteral("Cache"), QStringLiteral("upper")));
        QCoro::waitFor(store.setString(QStringLiteral("cache"), QStringLiteral("lower")));
        QCOMPARE(QCoro::waitFor(store.getString(QStringLiteral("Cache"))), QStringLiteral("upper"));
        QCOMPARE(QFileInfo(PreferenceFile(m_dir, QStringLiteral("cache")).path()).fileName(),
                 QStringLiteral("cache.pref"));
    }

    void removingAnAbsentKeyIsNoError()
    {
        PreferencesStore store(m_dir);
        QCOMPARE(awaitFailure(store.remove(QStringLiteral("never_written"))), std::nullopt);
    }

    // A temporary file left by a write that was cut off is not read, the value written before
    // stays readable, and the next start of the store clears such files away (only those).
    void leftoverTemporaryFileIsIgnoredAndCleared()
    {
        const QString target = PreferenceFile(m_dir, QStringLiteral("cache_budgets")).path();
        const QString leftover = target + QStringLiteral(".Ab12Cd");
        // In the order filesIn() lists them.
        const QStringList kept = {QStringLiteral("cache_budgets.pref"), QStringLiteral("cache_budgets.pref.bak"),
                                  QStringLiteral("notes.txt")};
        {
            PreferencesStore store(m_dir);
            QCoro::waitFor(store.setString(QStringLiteral("cache_budgets"), QStringLiteral("previous")));
            writeFile(leftover, "text\n[{\"torn");
            for (const QString &name : kept.mid(1))
                writeFile(QDir(m_dir).filePath(name), "mine");

            QCOMPARE(QCoro::waitFor(store.getString(QStringLiteral("cache_budgets"))), QStringLiteral("previous"));
            QCoro::waitFor(store.setString(QStringLiteral("cache_budgets"), QStringLiteral("next")));
            QCOMPARE(QCoro::waitFor(store.getString(QStringLiteral("cache_budgets"))), QStringLiteral("next"));
            QVERIFY(QFile::exists(leftover));
        }
        PreferencesStore restarted(m_dir);
        QCOMPARE(QCoro::waitFor(restarted.getString(QStringLiteral("cache_budgets"))), QStringLiteral("next"));
        QCOMPARE(filesIn(m_dir), kept);
    }

    // A writer process killed at random moments mid-write leaves a complete value every time.
    void killedWriterLeavesACompleteValue()
    {
        constexpr qsizetype length = 8'000'000;
        for (int round = 0; round < 6; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(PREFERENCE_WRITER),
                         {m_dir, QStringLiteral("cache_transactions"), QString::number(length)});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            if (round == 0)
                QVERIFY(writer.waitForReadyRead(30'000));
            QTest::qWait(QRandomGenerator::global()->bounded(20, 200));
            writer.kill();
            QVERIFY(writer.waitForFinished());

            PreferencesStore store(m_dir);
            const auto value = awaitResult(store.getString(QStringLiteral("cache_transactions")));
            QVERIFY2(value.index() == 0, "reading after the crash failed");
            const auto &text = std::get<0>(value);
            QVERIFY(text.has_value());
            QCOMPARE(text->size(), length);
            QCOMPARE(text->count(text->front()), length);
        }
    }

    void failuresNameTheKey()
    {
        PreferencesStore store(m_dir);
        QCoro::waitFor(store.setString(QStringLiteral("ai_model_name"), QStringLiteral("gpt")));
        QCoro::waitFor(store.setStringList(QStringLiteral("custom_income_categories"), {}));
        writeFile(PreferenceFile(m_dir, QStringLiteral("cache_accounts")).path(), "garbage");

        struct Case
        {
            const char *what;
            QCoro::Task<> operation;
            AppError::Kind kind;
            QString key;
        };
        auto asTask = [](auto task) -> QCoro::Task<> { co_await std::move(task); };
        std::vector<Case> cases;
        cases.push_back({"text read as a list", asTask(store.getStringList(QStringLiteral("ai_model_name"))),
                         AppError::Kind::Format, QStringLiteral("ai_model_name")});
        cases.push_back({"list read as a text", asTask(store.getString(QStringLiteral("custom_income_categories"))),
                         AppError::Kind::Format, QStringLiteral("custom_income_categories")});
        cases.push_back({"list read as UTF-8 text",
                         asTask(store.getUtf8Text(QStringLiteral("custom_income_categories"))), AppError::Kind::Format,
                         QStringLiteral("custom_income_categories")});
        cases.push_back({"damaged file", asTask(store.getString(QStringLiteral("cache_accounts"))),
                         AppError::Kind::Format, QStringLiteral("cache_accounts")});
        cases.push_back(
            {"empty key", store.setString(QString(), QStringLiteral("x")), AppError::Kind::InvalidArgument, QString()});

        for (auto &c : cases) {
            const auto error = awaitFailure(std::move(c.operation));
            QVERIFY2(error.has_value(), c.what);
            QVERIFY2(error->kind() == c.kind, c.what);
            QVERIFY2(error->message().contains(c.key), qPrintable(error->message()));
        }
    }

    void writeIntoAnUnusableDirectoryFails()
    {
        // The store's directory path is taken by a plain file.
        writeFile(m_dir, "not a folder");
        PreferencesStore store(m_dir);
        const auto error = awaitFailure(store.setString(QStringLiteral("cache_cashbacks"), QStringLiteral("x")));
        QVERIFY(error.has_value());
        QVERIFY2(error->message().contains(QStringLiteral("cache_cashbacks")), qPrintable(error->message()));
        QCOMPARE(readFile(m_dir), QStringLiteral("not a folder"));
    }

    // The snapshots hold the whole ledger: the folders the store makes and the files it writes
    // are the user's alone, and so is a file an earlier version left readable to others once
    // it is written again.
    void filesAreTheOwnersOnly()
    {
#ifdef Q_OS_WIN
        QSKIP("on Windows the user's profile keeps others out");
#endif
        const auto folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        const auto file =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        const QString data = m_root->filePath(QStringLiteral("data"));
        PreferencesStore store(data + QStringLiteral("/preferences"));
        QCoro::waitFor(store.setString(QStringLiteral("cache_accounts"), QStringLiteral("[]")));

        QCOMPARE(QFileInfo(data).permissions(), folder);
        QCOMPARE(QFileInfo(data + QStringLiteral("/preferences")).permissions(), folder);
        const QString path =
            PreferenceFile(data + QStringLiteral("/preferences"), QStringLiteral("cache_accounts")).path();
        QCOMPARE(QFileInfo(path).permissions(), file);

        QVERIFY(QFile::setPermissions(path, file | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QCoro::waitFor(store.setString(QStringLiteral("cache_accounts"), QStringLiteral("[{}]")));
        QCOMPARE(QFileInfo(path).permissions(), file);
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_dir;
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
