#include "qml_harness.h"

#include "app/app_container.h"
#include "await_result.h"
#include "core/ledger/transaction_types.h"
#include "core/router/app_router.h"
#include "features/account/controller/accounts_provider.h"
#include "features/account/repository/account_repository.h"
#include "features/ai_analysis/controller/ai_analysis_controller.h"
#include "features/ai_analysis/controller/ai_config_provider.h"
#include "features/ai_analysis/service/ai_service.h"
#include "features/ai_analysis/service/analysis_prompt.h"
#include "features/budget/controller/budgets_provider.h"
#include "features/transaction/controller/transactions_provider.h"
#include "features/transaction/repository/transaction_repository.h"
#include "loopback_http_server.h"
#include "recording_sharer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QTest>

using Reply = LoopbackHttpServer::Reply;

// The AI check-up page in the real window: its settings dialog and a report from a
// chat-completions peer on loopback, and the CSV export through a recording share facility.
class TestAiAnalysisPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;
    std::unique_ptr<LoopbackHttpServer> peer;

    AppContainer *container() { return h->root().container(); }

    // An account and two expenses, stored as the entry screen stores them.
    bool storeLedger()
    {
        const auto account = awaitResult(container()->accountRepositoryProvider()->createAccount(
            AccountModel({.name = QStringLiteral("招商银行"), .type = QStringLiteral("储蓄卡"), .balance = 1000})));
        if (!std::holds_alternative<qint64>(account))
            return false;
        for (const auto &[amount, note] :
             {std::pair{30.0, QStringLiteral("午饭, \"牛肉面\"")}, std::pair{12.5, QStringLiteral("地铁")}}) {
            const TransactionModel expense({.fromAccount = std::get<qint64>(account),
                                            .amount = amount,
                                            .type = TransactionTypes::expense,
                                            .category = QStringLiteral("餐饮"),
                                            .description = note,
                                            .time = RecordTime(QDateTime::currentDateTime())});
            if (!std::holds_alternative<TransactionModel>(awaitResult(
                    container()->transactionRepositoryProvider()->saveTransaction(false, std::nullopt, expense))))
                return false;
        }
        return h->waitUntil([this] { return container()->transactionsProvider()->value().size() == 2; });
    }

    // Replaces a field's text as a user would: empties it, then types.
    bool retype(const QString &objectName, const QString &text)
    {
        QQuickItem *field = h->waitFor(objectName);
        return field && QQmlProperty::write(field, QStringLiteral("text"), QString()) && h->type(objectName, text);
    }

    void openAiPage()
    {
        h->root().router()->push(QStringLiteral("/ai"));
        QVERIFY(h->waitFor(QStringLiteral("generateButton")));
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<LoopbackHttpServer>();
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(h->signUp(QStringLiteral("ai@example.com"), QStringLiteral("secret-123")));
        QVERIFY(h->waitFor(QStringLiteral("netWorthText")));
        QVERIFY(storeLedger());
    }
    void cleanup()
    {
        h.reset();
        peer.reset();
    }

    // Settings typed into the dialog (with blanks around them) are what the request uses; the
    // report appears in the card; the request carries the key, the model and the prompt of
    // the budgets and transactions as they were.
    void reportFromTheConfiguredService()
    {
        const QString report = QStringLiteral("## 本月体检\n餐饮占比偏高，建议自己做饭。");
        peer->setHandler([&](const auto &) {
            const QJsonObject body{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", report}}}}}}};
            return Reply{.body = QJsonDocument(body).toJson()};
        });
        // The budgets collection has loaded (empty), so the prompt carries its heading.
        BudgetsProvider *budgets = container()->budgetsProvider();
        QVERIFY(h->waitUntil([&] { return budgets->hasValue(); }));

        openAiPage();
        QCOMPARE(h->text(QStringLiteral("reportHint")),
                 QStringLiteral("点击上方按钮生成报告。\n如果未配置 API，请先点击右上角设置。"));
        QVERIFY(h->click(QStringLiteral("settingsButton")));
        QVERIFY(h->waitFor(QStringLiteral("aiConfigDialogSave")));
        QCOMPARE(h->text(QStringLiteral("aiConfigDialogModelInput")), QStringLiteral("gpt-3.5-turbo"));
        QCOMPARE(h->text(QStringLiteral("aiConfigDialogApiKeyInput")), QString());
        QVERIFY(retype(QStringLiteral("aiConfigDialogBaseUrlInput"),
                       QStringLiteral(" ") + peer->baseAddress() + QStringLiteral("/v1/ ")));
        QVERIFY(retype(QStringLiteral("aiConfigDialogApiKeyInput"), QStringLiteral("sk-test-42")));
        QVERIFY(retype(QStringLiteral("aiConfigDialogModelInput"), QStringLiteral("deepseek-chat ")));
        QVERIFY(h->click(QStringLiteral("aiConfigDialogSave")));
        // The dialog is a popup, not an item: its buttons stay until its closing transition ends,
        // and until then its modal overlay takes the clicks meant for the page.
        QTRY_VERIFY(!h->find(QStringLiteral("aiConfigDialogSave")));
        AiConfigProvider *config = container()->aiConfigProvider();
        QTRY_COMPARE(config->value().apiKey, QStringLiteral("sk-test-42"));
        QCOMPARE(config->value().baseUrl, peer->baseAddress() + QStringLiteral("/v1/"));

        // Reopened, the dialog shows what was saved.
        QVERIFY(h->click(QStringLiteral("settingsButton")));
        QTRY_COMPARE(h->text(QStringLiteral("aiConfigDialogModelInput")), QStringLiteral("deepseek-chat"));
        QVERIFY(h->click(QStringLiteral("aiConfigDialogCancel")));
        QTRY_VERIFY(!h->find(QStringLiteral("aiConfigDialogCancel")));

        QVERIFY(h->click(QStringLiteral("generateButton")));
        QTRY_COMPARE(h->text(QStringLiteral("reportText")), report);

        QCOMPARE(peer->requests().size(), 1);
        const LoopbackHttpServer::Request &request = peer->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/v1/chat/completions"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer sk-test-42"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QString prompt = buildAnalysisPrompt(budgets->value(), container()->transactionsProvider()->value());
        QVERIFY(prompt.contains(QStringLiteral("【预算情况】\n\n【最近流水】")));
        const QJsonObject expected{
            {"model", "deepseek-chat"},
            {"messages",
             QJsonArray{QJsonObject{{"role", "system"}, {"content", QString::fromLatin1(AiService::systemInstruction)}},
                        QJsonObject{{"role", "user"}, {"content", prompt}}}},
            {"temperature", 0.7},
        };
        QCOMPARE(body, expected);
    }

    // A refused request shows the status and the service's own explanation; the button can
    // be pressed again.
    void refusedRequestShowsWhy()
    {
        const QByteArray refusal = R"({"error":{"message":"Incorrect API key provided"}})";
        peer->setHandler([&](const auto &) { return Reply{.status = 401, .body = refusal}; });
        QVERIFY(!awaitFailure(container()->aiAnalysisControllerProvider()->saveConfig(
            {peer->baseAddress() + QStringLiteral("/v1"), QStringLiteral("sk-wrong"), QStringLiteral("m")})));

        openAiPage();
        QVERIFY(h->click(QStringLiteral("generateButton")));
        QTRY_COMPARE(h->text(QStringLiteral("reportText")),
                     QStringLiteral("生成失败: Exception: Failed to get AI response: 401 - ") +
                         QString::fromUtf8(refusal));
        QTRY_VERIFY(h->find(QStringLiteral("generateButton"))->isEnabled());
    }

    // The export writes the ledger as CSV and hands the file, anchored at the page, to the
    // share facility.
    void exportWritesTheLedger()
    {
        QVERIFY(h->waitUntil([this] { return container()->accountsProvider()->value().size() == 1; }));
        openAiPage();
        QVERIFY(h->click(QStringLiteral("exportButton")));
        QTRY_COMPARE(h->sharer().calls.size(), 1);

        const RecordingSharer::Call &call = h->sharer().calls.first();
        QCOMPARE(call.path, h->dataDir() + QStringLiteral("/transactions_export.csv"));
        QCOMPARE(call.text, QStringLiteral("这是我的账单数据导出"));
        QQuickItem *page = h->find(QStringLiteral("aiAnalysisPage"));
        QCOMPARE(call.anchor, page->mapRectToScene(QRectF(0, 0, page->width(), page->height())).toRect());

        QFile file(call.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(
            bytes.startsWith("\xEF\xBB\xBF\"时间\",\"类型\",\"金额\",\"支出账户\",\"收入账户\",\"分类\",\"备注\"\n"));
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 3);
        // Newest first, as the list holds them.
        QVERIFY(lines.at(1).endsWith(R"("支出","12.5","招商银行","","餐饮","地铁")"));
        QVERIFY(lines.at(2).endsWith(R"("支出","30.0","招商银行","","餐饮","午饭, ""牛肉面""")"));
        QVERIFY(h->messages().isEmpty());
    }
};

QTEST_MAIN(TestAiAnalysisPage)
#include "tst_ai_analysis_page.moc"
