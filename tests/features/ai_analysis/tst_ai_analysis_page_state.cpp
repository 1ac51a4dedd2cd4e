// The AI check-up screen without a window: the report card over the program's report state,
// the prompt taken from the lists as they are when asked, the settings control and dialog, and
// the export control's guard.
#include "features/ai_analysis/controller/ai_analysis_controller.h"
#include "features/ai_analysis/controller/ai_config_provider.h"
#include "features/ai_analysis/repository/ai_config_repository.h"
#include "features/ai_analysis/service/ai_service.h"
#include "features/ai_analysis/service/analysis_prompt.h"
#include "features/ai_analysis/view/ai_analysis_page_state.h"
#include "features/ai_analysis/view/ledger_export_action.h"

#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"

#include "loopback_http_server.h"
#include "pending_call.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Reply = LoopbackHttpServer::Reply;

namespace {

// Leaves out the role, as the text alone is read. An empty content is a valid reply too and is
// used to get an empty report.
Reply completion(const QString &content)
{
    const QJsonObject body{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", content}}}}}}};
    return Reply{.body = QJsonDocument(body).toJson()};
}

// The amount alone tells two of these apart. No description is set, so the prompt prints null for
// it.
TransactionModel expense(double amount)
{
    return TransactionModel({.fromAccount = 1,
                             .amount = amount,
                             .type = QStringLiteral("expense"),
                             .category = QStringLiteral("餐饮"),
                             .time = RecordTime(QDateTime(QDate(2026, 8, 9), QTime(12, 0)))});
}

// The screen with the program's report state, a chat-completions peer on loopback, and lists
// the test sets.
struct AiScreen
{
    // The members are built from top to bottom and destroyed in reverse. Later ones take
    // references or the peer's address from earlier ones, so reordering them would use objects not
    // yet built.
    QTemporaryDir dir;
    PreferencesStore preferences{dir.path()};
    MemoryCredentialStore credentials;
    LoopbackHttpServer peer{[](const auto &) { return completion(QStringLiteral("报告")); }};
    AiConfigRepository repository{preferences, credentials, peer.baseAddress() + QStringLiteral("/v1")};
    AiConfigProvider config{repository};
    AiService service;
    AiAnalysisController controller{config, repository, service};
    // Both lists start without a value, which means not loaded yet.
    std::optional<QList<BudgetModel>> budgets;
    std::optional<QList<TransactionModel>> transactions;
    // The two list functions read the members at the time of the call, so a test can change the
    // lists between presses. They hold this, so the screen has to stay where it was built.
    AiAnalysisPageState state{{
        .controller = &controller,
        .config = &config,
        .currentBudgets = [this] { return budgets; },
        .currentTransactions = [this] { return transactions; },
    }};

    // The prompt is the second message, after the system one. The request has to have arrived
    // already, as at() does not allow an index past the end.
    QString sentPrompt(int request) const
    {
        const QJsonObject body = QJsonDocument::fromJson(peer.requests().at(request).body).object();
        return body["messages"][1]["content"].toString();
    }
};

} // namespace

// The page's calls act like button presses: they start work and return at once. The tests
// therefore wait with the QTRY macros, which run the event loop until the state fits or time runs
// out.
class TestAiAnalysisPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Without a key the card shows the failure; with one, the report, taken from the lists as
    // they are when the button is pressed. A list not loaded yet leaves its part out.
    void reportOfTheListsAsTheyAre()
    {
        AiScreen screen;
        QCOMPARE(screen.state.card(), AiAnalysisPageState::Card::Hint);

        screen.state.generate();
        QTRY_COMPARE(screen.state.card(), AiAnalysisPageState::Card::Failed);
        // The page puts its own prefix before the controller's error text.
        QCOMPARE(screen.state.failureText(), QStringLiteral("生成失败: Exception: API Key is not configured."));

        screen.state.saveSettings(screen.peer.baseAddress() + QStringLiteral("/v1"), QStringLiteral("sk-1"),
                                  QStringLiteral("m"));
        // The save runs on its own. Pressing the button before the provider holds the new key
        // could fail again for want of one.
        QTRY_COMPARE(screen.config.value().apiKey, QStringLiteral("sk-1"));
        screen.transactions = QList<TransactionModel>{expense(12.5)};
        screen.state.generate();
        // The list changes before the event loop runs again. The request must still carry 12.5 and
        // not 99, so generate() has to build the prompt during the call and not when the request
        // goes out.
        screen.transactions = QList<TransactionModel>{expense(99)};
        QTRY_COMPARE(screen.state.card(), AiAnalysisPageState::Card::Report);
        QCOMPARE(screen.state.reportText(), QStringLiteral("报告"));
        // The attempt without a key sent nothing, so this is request 0. The budgets were not
        // loaded, hence the missing value.
        QCOMPARE(screen.sentPrompt(0), buildAnalysisPrompt(std::nullopt, QList<TransactionModel>{expense(12.5)}));
    }

    // The button does nothing while a report is being made; an empty report shows the hint.
    void oneReportAtATime()
    {
        AiScreen screen;
        screen.state.saveSettings(screen.peer.baseAddress(), QStringLiteral("sk-1"), QStringLiteral("m"));
        QTRY_COMPARE(screen.config.value().apiKey, QStringLiteral("sk-1"));
        // The peer takes the request but leaves it unanswered, which holds the page in progress.
        screen.peer.setHandler([](const auto &) { return Reply{.stall = true}; });
        screen.state.generate();
        QTRY_COMPARE(screen.peer.requests().size(), 1);
        QVERIFY(screen.state.generating());
        QCOMPARE(screen.state.card(), AiAnalysisPageState::Card::InProgress);
        screen.state.generate();
        // Gives a second request time to arrive; checking the count at once would pass even if one
        // were on its way.
        QTest::qWait(100);
        QCOMPARE(screen.peer.requests().size(), 1);

        // A report asked for after the stalled one wins; its empty text shows the hint.
        screen.peer.setHandler([](const auto &) { return completion(QString()); });
        // Calls the controller directly, since the page's own generate() ignores presses while a
        // report is being made.
        QCoro::waitFor(screen.controller.generateAnalysis(QStringLiteral("p")));
        QCOMPARE(screen.state.card(), AiAnalysisPageState::Card::Hint);
        QVERIFY(!screen.state.generating());
    }

    // The settings control opens the dialog only once the settings have loaded; the dialog's
    // texts are saved without the blanks around them.
    void settingsDialog()
    {
        AiScreen screen;
        QSignalSpy requested(&screen.state, &AiAnalysisPageState::settingsDialogRequested);
        // The event loop has not run since the screen was built, so the load cannot have finished.
        QCOMPARE(screen.config.status(), ObservableState::Status::Loading);
        screen.state.openSettings();
        QCOMPARE(requested.size(), 0);

        // Unlike openSettings(), which drops the press during a load, this one waits for the load
        // and then asks for the dialog once.
        screen.state.openSettingsOnceLoaded();
        QTRY_COMPARE(requested.size(), 1);
        // The signal carries address, key and model in this order. With nothing saved they are the
        // repository's default address, no key and the default model.
        QCOMPARE(requested.at(0),
                 (QVariantList{screen.peer.baseAddress() + QStringLiteral("/v1"), QString(),
                               QStringLiteral("gpt-3.5-turbo")}));

        // Blanks and the tab around the texts go, but the slash at the end of the address stays.
        screen.state.saveSettings(QStringLiteral("  https://api.example.com/v1/ "), QStringLiteral(" sk-2\t"),
                                  QStringLiteral(" deepseek-chat "));
        QTRY_COMPARE(screen.config.value(),
                     (AiConfigModel{QStringLiteral("https://api.example.com/v1/"), QStringLiteral("sk-2"),
                                    QStringLiteral("deepseek-chat")}));
        // The settings are loaded now, so the signal comes during the call and needs no waiting.
        screen.state.openSettings();
        QCOMPARE(requested.size(), 2);
        QCOMPARE(requested.at(1).at(1).toString(), QStringLiteral("sk-2"));
    }

    // The rows are the four combinations of the two lists; only the last gets past the guard.
    void exportWaitsForBothLists_data()
    {
        QTest::addColumn<bool>("transactionsLoaded");
        QTest::addColumn<bool>("accountsLoaded");
        QTest::newRow("neither") << false << false;
        QTest::newRow("no transactions yet") << false << true;
        QTest::newRow("no accounts yet") << true << false;
        QTest::newRow("both") << true << true;
    }
    void exportWaitsForBothLists()
    {
        QFETCH(bool, transactionsLoaded);
        QFETCH(bool, accountsLoaded);

        const QList<TransactionModel> transactions{expense(1), expense(2)};
        const QList<AccountModel> accounts{
            AccountModel({.id = 1, .name = QStringLiteral("现金"), .type = QStringLiteral("cash")})};
        // Stands for an export that takes time: its task stays open until finish() is called.
        PendingCall exportRun;
        QList<int> exported;
        QObject *host = nullptr;
        // The functions refer to locals declared above, which outlive the action.
        LedgerExportAction action({
            .currentTransactions = [&]() -> std::optional<QList<TransactionModel>> {
                return transactionsLoaded ? std::optional(transactions) : std::nullopt;
            },
            .currentAccounts = [&]() -> std::optional<QList<AccountModel>> {
                return accountsLoaded ? std::optional(accounts) : std::nullopt;
            },
            .exportTransactionsToCsv = [&](QPointer<ExportHost> screen, QList<TransactionModel> t,
                                           QList<AccountModel> a) -> QCoro::Task<> {
                // This lambda has no co_await or co_return, so it is a plain function that runs as
                // soon as it is called. That is why the sizes can be checked right after
                // trigger().
                exported = {int(t.size()), int(a.size())};
                host = screen.data();
                return exportRun.wait();
            },
        });
        QSignalSpy messages(&action, &LedgerExportAction::message);

        action.trigger();
        // With a list missing, the press gives one message and starts no export; the rest of the
        // test is for the row with both.
        if (!(transactionsLoaded && accountsLoaded)) {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("数据加载中，请稍后再试"));
            QVERIFY(exported.isEmpty());
            return;
        }
        QCOMPARE(messages.size(), 0);
        QCOMPARE(exported, (QList<int>{2, 1}));
        // The action passes itself as the host of the export.
        QCOMPARE(host, &action);
        // A second press while the file is written starts nothing.
        QVERIFY(action.running());
        // Emptied so that a second export would show by filling it again.
        exported.clear();
        action.trigger();
        QVERIFY(exported.isEmpty());
        exportRun.finish();
        // The end of the export reaches the action through the event loop, so the flag is waited
        // for.
        QTRY_VERIFY(!action.running());
    }
};

QTEST_GUILESS_MAIN(TestAiAnalysisPageState)
#include "tst_ai_analysis_page_state.moc"
