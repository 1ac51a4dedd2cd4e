#include "ledger_fixture.h"

#include "core/ledger/transaction_types.h"
#include "features/import/repository/import_repository.h"
#include "features/import/view/import_page_state.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString dataDir = QStringLiteral(IMPORT_TEST_DATA);
using Stage = ImportPageState::Stage;

// The import screen's state over the real local server, with the two accounts the sample
// bills pay from.
struct Screen
{
    Screen()
    {
        cash = fixture.addAccount(QStringLiteral("零钱"), 200);
        fixture.addAccount(QStringLiteral("招商银行"), 1000);
        ImportPageState::Services services;
        services.repository = &repository;
        services.createAccount = [this](AccountModel account) -> QCoro::Task<qint64> {
            co_return fixture.addAccount(account.name(), account.balance());
        };
        services.categories = [](QString type) -> QCoro::Task<QStringList> {
            co_return type == TransactionTypes::income ? QStringList{QStringLiteral("工资")}
                                                       : QStringList{QStringLiteral("餐饮"), QStringLiteral("购物")};
        };
        services.refreshAllCaches = []() -> QCoro::Task<> { co_return; };
        services.restartCollections = [this] { ++restarts; };
        state = std::make_unique<ImportPageState>(services);
        // Checks every change of the preview's rows against the model rules as it happens.
        rowsTester = std::make_unique<QAbstractItemModelTester>(state->preview()->rows(),
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Maps every payment method the preview could not place to 零钱.
    void mapUnplacedMethods()
    {
        for (const QVariant &entry : state->preview()->methodMappings()) {
            const QVariantMap mapping = entry.toMap();
            if (mapping.value(QStringLiteral("accountId")).toLongLong() < 0)
                state->preview()->mapMethod(mapping.value(QStringLiteral("method")).toString(), cash);
        }
    }

    LedgerFixture fixture;
    ImportRepository repository{&fixture.client(), &fixture.store()};
    qint64 cash = 0;
    int restarts = 0;
    std::unique_ptr<ImportPageState> state;
    std::unique_ptr<QAbstractItemModelTester> rowsTester;
};

} // namespace

class TestImportPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A payment app's bill: loading, a preview held back until every method has an account,
    // booking, and the screen told to leave.
    void knownBillIsPreviewedAndBooked()
    {
        Screen screen;
        ImportPageState &state = *screen.state;
        QSignalSpy messages(&state, &ImportPageState::message);
        QSignalSpy imported(&state, &ImportPageState::imported);
        QCOMPARE(state.stage(), Stage::Choose);

        state.openFile(QUrl::fromLocalFile(dataDir + QStringLiteral("/wechat_utf8.csv")).toString());
        QCOMPARE(state.stage(), Stage::Loading);
        QTRY_COMPARE(state.stage(), Stage::Preview);
        QVERIFY(state.errorText().isEmpty());

        // The red packet names no payment method.
        QVERIFY(!state.preview()->blockerText().isEmpty());
        QVERIFY(!state.preview()->canImport());
        state.startImport();
        QCOMPARE(state.stage(), Stage::Preview);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), state.preview()->blockerText());

        screen.mapUnplacedMethods();
        QVERIFY(state.preview()->blockerText().isEmpty());
        QVERIFY(state.preview()->canImport());
        QCOMPARE(state.preview()->importButtonText(), QStringLiteral("导入 4 笔"));
        state.preview()->setRowTicked(0, false);
        QCOMPARE(state.preview()->importButtonText(), QStringLiteral("导入 3 笔"));
        state.preview()->setRowTicked(0, true);
        state.startImport();
        QCOMPARE(state.stage(), Stage::Booking);
        QTRY_COMPARE(imported.size(), 1);
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("已导入 4 笔交易"));
        QCOMPARE(screen.fixture.rows(QStringLiteral("transactions")).size(), 4);
        QCOMPARE(screen.restarts, 1);
    }

    // A bank's CSV of no known layout asks which column holds what before its preview.
    void unknownCsvAsksForItsColumns()
    {
        Screen screen;
        ImportPageState &state = *screen.state;
        QSignalSpy messages(&state, &ImportPageState::message);
        state.openFile(dataDir + QStringLiteral("/bank_gb18030.csv"));
        QTRY_COMPARE(state.stage(), Stage::Columns);
        QVERIFY(state.file()->columnNames().contains(QStringLiteral("交易金额")));
        QVERIFY(!state.file()->sampleRows().isEmpty());

        const int amountColumn = state.file()->columnNames().indexOf(QStringLiteral("交易金额"));
        state.file()->chooseColumn(QStringLiteral("amount"), -1);
        QVERIFY(!state.file()->columnProblem().isEmpty());
        state.confirmColumns();
        QCOMPARE(state.stage(), Stage::Columns);
        QCOMPARE(messages.size(), 1);

        state.file()->chooseColumn(QStringLiteral("amount"), amountColumn);
        QVERIFY(state.file()->columnProblem().isEmpty());
        state.confirmColumns();
        QTRY_COMPARE(state.stage(), Stage::Preview);
        QVERIFY(state.preview()->summaryText().startsWith(QStringLiteral("共 ")));
    }

    // A file that does not read is reported on the first stage, and nothing but its own end
    // leaves a booking.
    void failuresAndBusyStages()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString damaged = dir.filePath(QStringLiteral("damaged.xlsx"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 not really a workbook");
        file.close();

        Screen screen;
        ImportPageState &state = *screen.state;
        state.openFile(damaged);
        QTRY_COMPARE(state.stage(), Stage::Choose);
        QVERIFY(!state.errorText().isEmpty());
        QVERIFY(state.file()->fileName().isEmpty());

        state.openFile(dataDir + QStringLiteral("/wechat_utf8.csv"));
        QTRY_COMPARE(state.stage(), Stage::Preview);
        screen.mapUnplacedMethods();
        QSignalSpy messages(&state, &ImportPageState::message);
        state.startImport();
        QCOMPARE(state.stage(), Stage::Booking);
        // The preview takes no changes while its rows are being booked.
        const QString buttonText = state.preview()->importButtonText();
        state.preview()->setRowTicked(0, false);
        QCOMPARE(state.preview()->importButtonText(), buttonText);
        QVERIFY(!state.preview()->canImport());
        state.chooseAnotherFile();
        state.openFile(dataDir + QStringLiteral("/bank_gb18030.csv"));
        QCOMPARE(state.stage(), Stage::Booking);

        // A small bill is one request: it is booked whole once that request has gone out.
        QSignalSpy imported(&state, &ImportPageState::imported);
        QTRY_COMPARE(imported.size(), 1);
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("已导入 4 笔交易"));
        QCOMPARE(screen.fixture.rows(QStringLiteral("transactions")).size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestImportPageState)
#include "tst_import_page_state.moc"
