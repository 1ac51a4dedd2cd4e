// The check-up report: the prompt built from the collections, the chat-completions request
// against a fake service on loopback, and the controller's states.
#include "features/ai_analysis/controller/ai_analysis_controller.h"
#include "features/ai_analysis/controller/ai_config_provider.h"
#include "features/ai_analysis/repository/ai_config_repository.h"
#include "features/ai_analysis/service/ai_service.h"
#include "features/ai_analysis/service/analysis_prompt.h"

#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"

#include "await_result.h"
#include "loopback_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Reply = LoopbackHttpServer::Reply;

// Makes the optional lists known to the meta-type system, through which addColumn and QFETCH hand
// them from buildsThePrompt_data to buildsThePrompt. The macro has to stand at global scope, so it
// comes before the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QList<BudgetModel>>)
Q_DECLARE_METATYPE(std::optional<QList<TransactionModel>>)

namespace {

// Head and tail frame the lists and make up the whole prompt when no list has loaded. The tail
// begins with its own line break, which gives the blank line after the last transaction.
const QString promptHead = QStringLiteral("我的本月财务数据如下：\n");
const QString promptTail =
    QStringLiteral("\n请根据以上数据，分析我的主要开销分类，指出潜在的消费陷阱，并给我3条实质性的省钱建议。");

// The day has to exist in August, 1 to 31, or the date is invalid. The time of 23:30 lies close to
// midnight, so a shift of one hour forward would turn 2026-08-09 into 2026-08-10 and show up in
// the expected prompt line.
TransactionModel transaction(int day, double amount, const QString &type, std::optional<QString> category,
                             std::optional<QString> description)
{
    return TransactionModel({.fromAccount = 1,
                             .amount = amount,
                             .type = type,
                             .category = std::move(category),
                             .description = std::move(description),
                             .time = RecordTime(QDateTime(QDate(2026, 8, day), QTime(23, 30)))});
}

// Builds the part of a chat completion that matters here, the text at choices[0].message.content,
// and leaves the reply's status at its default.
Reply completion(const QString &content)
{
    const QJsonObject body{
        {"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"role", "assistant"}, {"content", content}}}}}}};
    return Reply{.body = QJsonDocument(body).toJson()};
}

} // namespace

class TestAiAnalysis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows keep apart three states of a list: not loaded (no optional value), loaded but
    // empty, and filled.
    void buildsThePrompt_data()
    {
        using Budgets = std::optional<QList<BudgetModel>>;
        using Transactions = std::optional<QList<TransactionModel>>;
        // Name and type of a column have to match the QFETCH that reads it; the aliases stand for
        // exactly the types named there.
        QTest::addColumn<Budgets>("budgets");
        QTest::addColumn<Transactions>("transactions");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing loaded") << Budgets() << Transactions() << promptHead + promptTail;
        // A list that is loaded but empty still prints its heading, unlike one that is not loaded,
        // so the model can tell "none" from "unknown".
        QTest::newRow("empty lists keep their headings")
            << Budgets(QList<BudgetModel>{}) << Transactions(QList<TransactionModel>{})
            << promptHead + "【预算情况】\n" + "\n【最近流水】\n" + promptTail;
        // Amounts print with a decimal even when whole: 3000 becomes 3000.0, while 0.1 stays 0.1.
        // A missing category or description prints the word null. The budget's month and account
        // do not appear in its line, and the entries keep the order of the list.
        QTest::newRow("budgets and transactions")
            << Budgets(QList<BudgetModel>{
                   BudgetModel({.month = "2026-08", .accountId = 1, .limitAmount = 3000, .usedAmount = 12.5}),
                   BudgetModel({.month = "2026-07", .accountId = 2, .limitAmount = 0.1, .usedAmount = 0})})
            << Transactions(QList<TransactionModel>{transaction(9, 88, "expense", "餐饮", "午饭"),
                                                    transaction(8, 500, "transfer", std::nullopt, std::nullopt)})
            << promptHead + "【预算情况】\n总预算: 3000.0, 已用: 12.5\n总预算: 0.1, 已用: 0.0\n" +
                "\n【最近流水】\n2026-08-09 | expense | 金额: 88.0 | 分类: 餐饮 | 备注: 午饭\n" +
                "2026-08-08 | transfer | 金额: 500.0 | 分类: null | 备注: null\n" + promptTail;
    }

    void buildsThePrompt()
    {
        QFETCH(std::optional<QList<BudgetModel>>, budgets);
        QFETCH(std::optional<QList<TransactionModel>>, transactions);
        QFETCH(QString, expected);
        QCOMPARE(buildAnalysisPrompt(budgets, transactions), expected);
    }

    // The cut goes by position in the list, not by date. Entry 50 falls on day 1 + 50 % 28 = 23
    // and entry 0 on day 1, so sorting by date would let entry 50 in. Callers therefore have to
    // pass the newest entries first.
    void promptListsTheFiftyNewestOfSeventy()
    {
        QList<TransactionModel> transactions;
        for (int i = 0; i < 70; ++i)
            transactions.append(transaction(1 + i % 28, i, "expense", "c", "d"));
        const QString prompt = buildAnalysisPrompt(std::nullopt, transactions);
        // The text between the bars occurs once per transaction line, so its count is the number
        // of lines. The amounts equal the index, so 49.0 is the last one kept and 50.0 the first
        // one cut.
        QCOMPARE(prompt.count(QStringLiteral(" | expense | ")), 50);
        QVERIFY(prompt.contains(QStringLiteral("金额: 49.0 |")));
        QVERIFY(!prompt.contains(QStringLiteral("金额: 50.0 |")));
    }

    void sendsTheChatCompletionRequest()
    {
        LoopbackHttpServer server([](const auto &) { return completion(QStringLiteral("## 体检报告\n少点外卖")); });
        AiService service;

        // The address is given with its /v1 part; the service adds the rest of the path itself.
        const auto result = awaitResult(service.analyzeFinancialData(
            {server.baseAddress() + "/v1", "sk-secret", "deepseek-chat"}, QStringLiteral("我的数据")));

        // The result holds either the text or an AppError. If it were the error, std::get would
        // throw here and the test would fail.
        QCOMPARE(std::get<QString>(result), QStringLiteral("## 体检报告\n少点外卖"));
        QCOMPARE(server.requests().size(), 1);
        const auto &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/v1/chat/completions"));
        // Header names are looked up in lower case.
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer sk-secret"));
        // Comparing parsed objects leaves the order of keys and the spacing free, but a missing,
        // extra or differently typed field still fails.
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QJsonObject expected{
            {"model", "deepseek-chat"},
            {"messages",
             QJsonArray{QJsonObject{{"role", "system"},
                                    {"content",
                                     "You are an expert personal finance AI assistant. Analyze the user's "
                                     "financial data and provide concise, actionable advice in Chinese. "
                                     "Use markdown."}},
                        QJsonObject{{"role", "user"}, {"content", "我的数据"}}}},
            {"temperature", 0.7},
        };
        QCOMPARE(body, expected);
    }

    void oneTrailingSlashIsDropped_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("expectedTarget");
        QTest::newRow("without slash") << "/v1" << QByteArray("/v1/chat/completions");
        QTest::newRow("with slash") << "/v1/" << QByteArray("/v1/chat/completions");
        // One slash goes and "/chat/completions" is appended: "/v1//" becomes "/v1/" and then
        // "/v1//chat/completions". Cutting all trailing slashes would break this row.
        QTest::newRow("only one slash is dropped") << "/v1//" << QByteArray("/v1//chat/completions");
    }

    void oneTrailingSlashIsDropped()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, expectedTarget);
        LoopbackHttpServer server([](const auto &) { return completion("ok"); });
        AiService service;
        // The outcome is ignored, as only the address that reached the server counts.
        awaitResult(service.analyzeFinancialData({server.baseAddress() + suffix, "k", "m"}, "p"));
        // With no request recorded, value(0) gives an empty one, so the comparison fails instead
        // of reading past the end.
        QCOMPARE(server.requests().value(0).target, expectedTarget);
    }

    // A row gives what the server answers and the settings used, then the kind and text of the
    // error and how many requests must at least have arrived.
    void failuresCarryTheirReason_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("baseUrl"); // empty: the fake service
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<QString>("expectedMessage"); // a leading "^" compares the start only
        QTest::addColumn<int>("expectedRequests");

        // Turns the kind into a plain int, the type of its column.
        const auto kind = [](AppError::Kind k) { return int(k); };
        QTest::newRow("no key: nothing is sent")
            << Reply{} << ""
            << "" << kind(AppError::Kind::InvalidArgument) << "API Key is not configured." << 0;
        // The body goes into the message word for word, after the status and a dash.
        QTest::newRow("error reply shows status and body")
            << Reply{.status = 401, .body = R"({"error":{"message":"Incorrect API key"}})"} << ""
            << "sk-x" << kind(AppError::Kind::Backend)
            << R"(Failed to get AI response: 401 - {"error":{"message":"Incorrect API key"}})" << 1;
        // The dash and its blank stay even when no body follows.
        QTest::newRow("server error with an empty body")
            << Reply{.status = 500} << ""
            << "sk-x" << kind(AppError::Kind::Backend) << "Failed to get AI response: 500 - " << 1;
        // This row and the next two fail at different depths (no choice, no text in the message,
        // no JSON at all) yet give the same kind and the same start of the message.
        QTest::newRow("200 without choices")
            << Reply{.body = R"({"choices":[]})"} << ""
            << "sk-x" << kind(AppError::Kind::Format) << "^The AI service's reply has no text" << 1;
        QTest::newRow("200 with a null content")
            << Reply{.body = R"({"choices":[{"message":{"content":null}}]})"} << ""
            << "sk-x" << kind(AppError::Kind::Format) << "^The AI service's reply has no text" << 1;
        QTest::newRow("200 that is not JSON")
            << Reply{.body = "<html>"} << ""
            << "sk-x" << kind(AppError::Kind::Format) << "^The AI service's reply has no text" << 1;
        // The address is refused before anything goes out, so the server sees no request.
        QTest::newRow("base address without a scheme")
            << Reply{} << "api.example.com/v1"
            << "sk-x" << kind(AppError::Kind::Format) << "^The API base URL" << 0;
        // The header promises 99 bytes and one follows, so the body stays incomplete. The lone "^"
        // leaves an empty start to compare, which accepts whatever wording the network layer
        // gives.
        QTest::newRow("connection cut") << Reply{.raw = "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n{"} << ""
                                        << "sk-x" << kind(AppError::Kind::Connection) << "^" << 1;
    }

    void failuresCarryTheirReason()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, baseUrl);
        QFETCH(QString, apiKey);
        QFETCH(int, expectedKind);
        QFETCH(QString, expectedMessage);
        QFETCH(int, expectedRequests);

        // The handler refers to the local reply, which is declared earlier and so outlives the
        // server.
        LoopbackHttpServer server([&](const auto &) { return reply; });
        AiService service;
        const auto result = awaitResult(
            service.analyzeFinancialData({baseUrl.isEmpty() ? server.baseAddress() : baseUrl, apiKey, "m"}, "p"));

        // QVERIFY leaves the test on failure, so the std::get below cannot meet the other
        // alternative.
        QVERIFY(std::holds_alternative<AppError>(result));
        const AppError &error = std::get<AppError>(result);
        QCOMPARE(int(error.kind()), expectedKind);
        if (expectedMessage.startsWith(u'^'))
            QVERIFY2(error.message().startsWith(expectedMessage.mid(1)), qPrintable(error.message()));
        else
            QCOMPARE(error.message(), expectedMessage);
        // The message is shown to the user, so the key must not leak into it.
        QVERIFY(!error.message().contains(QStringLiteral("sk-x")));
        // Room for a request being sent again: one expected request allows 1 to 4. For zero the
        // upper bound would still be 4, which is why the check below asks for none.
        QVERIFY(server.requests().size() >= expectedRequests &&
                server.requests().size() <= qMax(expectedRequests, 1) * 4);
        if (expectedRequests == 0)
            QVERIFY(server.requests().isEmpty());
    }

    // Damaged and odd replies of status 200: each gives the text or an AppError, never a crash.
    void survivesRandomReplies()
    {
        const QByteArray valid = R"({"choices":[{"message":{"role":"assistant","content":"好"}}]})";
        // The fixed seed gives the same edits in each run, so a failing round can be repeated.
        QRandomGenerator random(2026);
        QByteArray body;
        // The server reads body through the reference when it answers, so it sends whatever the
        // current round has put there.
        LoopbackHttpServer server([&](const auto &) { return Reply{.body = body}; });
        AiService service;
        for (int round = 0; round < 300; ++round) {
            body = valid;
            // One to three edits, each overwriting a byte or removing up to seven. At most 21
            // bytes go, fewer than the reply has, so body.size() stays above zero as the bound for
            // the position.
            for (int edit = random.bounded(1, 4); edit > 0; --edit) {
                const int at = random.bounded(body.size());
                if (random.bounded(2))
                    body[at] = char(random.bounded(256));
                else
                    body.remove(at, random.bounded(1, 8));
            }
            const auto result = awaitResult(service.analyzeFinancialData({server.baseAddress(), "k", "m"}, "p"));
            // A damaged reply may still parse. Its text must then be what Qt's own parser finds at
            // the same place; an AppError is accepted as it is.
            if (const auto *text = std::get_if<QString>(&result))
                QCOMPARE(*text, QJsonDocument::fromJson(body)["choices"][0]["message"]["content"].toString());
        }
    }

    // The controller goes from no report to in progress to the report or the failure; a new
    // request can follow a failure.
    void controllerReportsTheOutcome()
    {
        // The objects below refer to those declared before them, so this order also makes them go
        // away in the right sequence.
        QTemporaryDir dir;
        PreferencesStore preferences(dir.path());
        MemoryCredentialStore credentials;
        LoopbackHttpServer server([](const auto &) { return completion("报告"); });
        AiConfigRepository repository(preferences, credentials, server.baseAddress() + "/v1");
        AiConfigProvider provider(repository);
        AiService service;
        AiAnalysisController controller(provider, repository, service);
        QCOMPARE(controller.status(), AiAnalysisController::Status::NoReport);

        QSignalSpy changes(&controller, &AiAnalysisController::changed);
        // waitFor runs the event loop until the coroutine ends. Nothing is stored yet, so the key
        // is empty.
        QCoro::waitFor(controller.generateAnalysis("p"));
        QCOMPARE(controller.status(), AiAnalysisController::Status::Failed);
        QCOMPARE(controller.errorText(), QStringLiteral("Exception: API Key is not configured."));
        QCOMPARE(changes.size(), 2); // in progress, then failed
        QVERIFY(server.requests().isEmpty());

        // Saving through the controller also restarts the provider; without that the next report
        // would still be asked for with the empty key.
        QCoro::waitFor(controller.saveConfig({server.baseAddress() + "/v1/", "sk-1", "m"}));
        QCoro::waitFor(controller.generateAnalysis("p"));
        QCOMPARE(controller.status(), AiAnalysisController::Status::Report);
        QCOMPARE(controller.report(), QStringLiteral("报告"));
        // A success clears the text of the failure before it.
        QVERIFY(controller.errorText().isEmpty());

        server.setHandler([](const auto &) { return Reply{.status = 429, .body = "rate limited"}; });
        QCoro::waitFor(controller.generateAnalysis("p"));
        QCOMPARE(controller.errorText(), QStringLiteral("Exception: Failed to get AI response: 429 - rate limited"));

        server.setHandler([](const auto &) { return Reply{.body = "{}"}; });
        QCoro::waitFor(controller.generateAnalysis("p"));
        // A Format error is shown as it is, whereas the two failures above carry "Exception: " in
        // front.
        QCOMPARE(controller.errorText(),
                 QStringLiteral("The AI service's reply has no text at choices[0].message.content."));
    }
};

QTEST_GUILESS_MAIN(TestAiAnalysis)
#include "tst_ai_analysis.moc"
