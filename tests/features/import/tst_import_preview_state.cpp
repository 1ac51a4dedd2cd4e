#include "core/errors/app_error.h"
#include "features/import/parsing/bill_reader.h"
#include "features/import/view/import_preview_state.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString dataDir = QStringLiteral(IMPORT_TEST_DATA);
constexpr qint64 bank = 1;
constexpr qint64 balance = 2;
// Differs from the ids of the two existing accounts, so a method mapped to 9 can only have been
// given the new one.
constexpr qint64 madeAccount = 9;

// Makes an account, or fails when `refuse` is set.
QCoro::Task<qint64> makeAccount(bool refuse, QList<AccountModel> *made, AccountModel account)
{
    // makeAccount() is a coroutine, so this exception is kept in the task and reaches whoever
    // awaits it; the call itself does not throw.
    if (refuse)
        throw AppError::backend(QStringLiteral("账户名已存在"));
    // Written through a pointer into the Preview, which therefore has to outlive the task.
    made->append(account);
    co_return madeAccount;
}

// The Alipay sample previewed with two accounts: some of its payment methods (花呗) match none
// yet, which holds the ticked rows back.
struct Preview
{
    // The lambda keeps `this` and passes the address of `made`, so the Preview must stay where it
    // was built; its unique_ptr member already rules out copying.
    explicit Preview(bool refuseAccounts = false)
        : state([this, refuseAccounts](AccountModel account) { return makeAccount(refuseAccounts, &made, account); })
    {
        // Attached before show(), so filling the model is checked as well as the later edits. A
        // broken model rule is reported as a failure of the running test.
        rowsTester = std::make_unique<QAbstractItemModelTester>(state.rows(),
                                                                QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.setCategories({QStringLiteral("餐饮"), QStringLiteral("购物")}, {QStringLiteral("工资")});
        const QList<AccountModel> accounts{
            AccountModel({.id = bank, .name = QStringLiteral("招商银行"), .type = QStringLiteral("bank")}),
            AccountModel({.id = balance, .name = QStringLiteral("支付宝余额"), .type = QStringLiteral("wallet")}),
        };
        // show() takes the preview over; the tests reach it afterwards only through
        // state.preview(). The ledger list is empty, so no row starts as a duplicate.
        state.show(
            std::make_unique<ImportPreview>(BillReader::parseFile(dataDir + QStringLiteral("/alipay_gb18030.csv")),
                                            accounts, ImportChoices(), QList<DuplicateFinder::Entry>()));
        state.setEditable(true);
    }

    // The first payment method without an account.
    QString unplacedMethod() const
    {
        // An accountId below 0 marks a method without an account. An empty result means that all
        // of them have one.
        for (const QVariant &entry : state.methodMappings()) {
            if (entry.toMap().value(QStringLiteral("accountId")).toLongLong() < 0)
                return entry.toMap().value(QStringLiteral("method")).toString();
        }
        return {};
    }
    void placeAllMethods()
    {
        // The mappings are read again after each step, as every mapMethod() call changes them.
        // This needs an editable state: with editing off, mapMethod() changes nothing, the same
        // method would come back and the loop would not end.
        for (QString method = unplacedMethod(); !method.isEmpty(); method = unplacedMethod())
            state.mapMethod(method, balance);
    }

    // Everything the screen shows of the preview.
    QVariantList shown() const
    {
        // The details of each row are collected too, so an edit that shows up in a single row
        // still makes two snapshots differ. Needs a preview to be shown, as state.preview() is
        // dereferenced; do not call it after clear().
        QVariantList rows;
        for (int row = 0; row < state.preview()->rows().size(); ++row)
            rows.append(state.rowDetails(row));
        return {state.summaryText(),
                state.importButtonText(),
                state.blockerText(),
                state.methodMappings(),
                state.categoryMappings(),
                state.accountChanges(),
                rows};
    }

    // Declared before `state`, whose account maker writes to it. `rowsTester` comes last, so it is
    // destroyed before the model it watches.
    QList<AccountModel> made;
    ImportPreviewState state;
    std::unique_ptr<QAbstractItemModelTester> rowsTester;
};

} // namespace

class TestImportPreviewState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Ticking rows and mapping methods and categories take effect only while the screen shows
    // its preview (not while booking); a mapping is also worth remembering.
    void editsWhileEditable_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("takes");
        QTest::addColumn<bool>("remembered");

        // Two passes over four edits give eight cases. Ticking past the end must do nothing even
        // while editable, so its "takes" is false in both passes.
        for (const bool editable : {true, false}) {
            const char *when = editable ? "editable" : "not editable";
            QTest::addRow("untick a row, %s", when) << "tick" << editable << editable << false;
            QTest::addRow("map a method, %s", when) << "method" << editable << editable << editable;
            QTest::addRow("map a category, %s", when) << "category" << editable << editable << editable;
            QTest::addRow("tick past the last row, %s", when) << "tick past the end" << editable << false << false;
        }
    }
    void editsWhileEditable()
    {
        QFETCH(QString, edit);
        QFETCH(bool, editable);
        QFETCH(bool, takes);
        QFETCH(bool, remembered);

        Preview preview;
        ImportPreviewState &state = preview.state;
        // Read before editing is switched off, so both passes try the same category and the same
        // method.
        const QVariantMap category = state.categoryMappings().first().toMap();
        const QString method = preview.unplacedMethod();
        QVERIFY(!method.isEmpty());
        state.setEditable(editable);
        const QVariantList before = preview.shown();
        // The spies start after setEditable(), whose own changed signal would otherwise be counted
        // with that of the edit.
        QSignalSpy changed(&state, &ImportPreviewState::changed);
        QSignalSpy choicesEdited(&state, &ImportPreviewState::choicesEdited);

        if (edit == QLatin1String("tick"))
            state.setRowTicked(0, false);
        else if (edit == QLatin1String("tick past the end"))
            state.setRowTicked(static_cast<int>(state.preview()->rows().size()), false);
        else if (edit == QLatin1String("method"))
            state.mapMethod(method, bank);
        else if (edit == QLatin1String("category"))
            state.mapCategory(category.value(QStringLiteral("type")).toString(),
                              category.value(QStringLiteral("source")).toString(), QStringLiteral("购物"));

        // An edit that takes must alter the snapshot and emit changed exactly once; a refused one
        // does neither. Ticking emits no choicesEdited, as it concerns this file only.
        QCOMPARE(preview.shown() != before, takes);
        QCOMPARE(changed.size(), takes ? 1 : 0);
        QCOMPARE(choicesEdited.size(), remembered ? 1 : 0);
    }

    // The import button: held back by a row without an account, and while not editable.
    void canImport()
    {
        Preview preview;
        ImportPreviewState &state = preview.state;
        QVERIFY(!state.blockerText().isEmpty());
        QVERIFY(!state.canImport());
        preview.placeAllMethods();
        QVERIFY(state.blockerText().isEmpty());
        QVERIFY(state.canImport());

        QSignalSpy changed(&state, &ImportPreviewState::changed);
        state.setEditable(false);
        QVERIFY(!state.canImport());
        // Switching editing off is announced once; setting the same value again below stays
        // silent.
        QCOMPARE(changed.size(), 1);
        state.setEditable(false);
        QCOMPARE(changed.size(), 1);

        // Being editable is not enough: without a preview the import stays off, and the texts and
        // row queries must cope with there being nothing to show.
        state.clear();
        state.setEditable(true);
        QVERIFY(!state.canImport());
        QCOMPARE(state.rows()->rowCount(), 0);
        QCOMPARE(state.importButtonText(), QStringLiteral("导入 0 笔"));
        QVERIFY(state.summaryText().isEmpty());
        QVERIFY(state.rowDetails(0).isEmpty());
    }

    // The category choices of a type: the entry screen's list, and the current one added when
    // the list lacks it.
    void categoryOptions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("options");

        QTest::newRow("expense, none yet") << "expense"
                                           << "" << QStringList{"餐饮", "购物"};
        QTest::newRow("expense, one of the list") << "expense"
                                                  << "购物" << QStringList{"餐饮", "购物"};
        // 交通 is missing from the list, so it is appended after the fixed entries; 购物 in the case
        // above is already there and is not repeated.
        QTest::newRow("expense, the bill's own") << "expense"
                                                 << "交通" << QStringList{"餐饮", "购物", "交通"};
        QTest::newRow("income") << "income"
                                << "工资" << QStringList{"工资"};
        QTest::newRow("income, the bill's own") << "income"
                                                << "退款" << QStringList{"工资", "退款"};
    }
    void categoryOptions()
    {
        QFETCH(QString, type);
        QFETCH(QString, current);
        QFETCH(QStringList, options);

        Preview preview;
        QCOMPARE(preview.state.categoryOptions(type, current), options);
    }

    // A new account for a method without one: made, offered, mapped and told; or the reason
    // it could not be made.
    void createAccountFor_data()
    {
        QTest::addColumn<bool>("refuse");
        // The refused message holds no %1, so arg() leaves its text as it is.
        QTest::addColumn<QString>("message"); // %1: the method

        QTest::newRow("made") << false << "已新建账户“%1”";
        QTest::newRow("refused") << true << "错误: 账户名已存在";
    }
    void createAccountFor()
    {
        QFETCH(bool, refuse);
        QFETCH(QString, message);

        Preview preview(refuse);
        ImportPreviewState &state = preview.state;
        QSignalSpy messages(&state, &ImportPreviewState::message);
        QSignalSpy choicesEdited(&state, &ImportPreviewState::choicesEdited);
        const QString method = preview.unplacedMethod();
        const qsizetype accounts = state.accountOptions().size();
        state.createAccountFor(method);
        // The outcome need not be there when createAccountFor() returns, so this runs the event
        // loop until the message arrives or the wait times out.
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), message.arg(method));

        QCOMPARE(state.accountOptions().size(), accounts + (refuse ? 0 : 1));
        QCOMPARE(choicesEdited.size(), refuse ? 0 : 1);
        // The method stays in the mappings either way; what differs is whether its accountId is
        // now 9. A refusal must leave accounts, mapping and remembered choices untouched.
        bool mapped = false;
        for (const QVariant &entry : state.methodMappings()) {
            if (entry.toMap().value(QStringLiteral("method")).toString() == method)
                mapped = entry.toMap().value(QStringLiteral("accountId")).toLongLong() == madeAccount;
        }
        QCOMPARE(mapped, !refuse);
        if (!refuse) {
            QCOMPARE(preview.made.size(), 1);
            QCOMPARE(preview.made.first().name(), method);
        }
    }

    // One row's editor: its details follow each change made in it, and a row past the end
    // shows nothing.
    void rowDetails()
    {
        Preview preview;
        ImportPreviewState &state = preview.state;
        // Valid rows are 0 to size − 1, so −1 and size are the nearest values outside on either
        // side.
        QVERIFY(state.rowDetails(-1).isEmpty());
        QVERIFY(state.rowDetails(static_cast<int>(state.preview()->rows().size())).isEmpty());

        const QVariantMap first = state.rowDetails(0);
        QVERIFY(first.value(QStringLiteral("title")).toString().startsWith(QStringLiteral("文件第 17 行 · ")));
        // The type goes first: in ImportPreview a change of type takes the category from the
        // mapping for the new type, which could replace one set earlier.
        state.setRowType(0, QStringLiteral("income"));
        state.setRowAccount(0, balance);
        state.setRowCategory(0, QStringLiteral("奖金"));
        const QVariantMap changed = state.rowDetails(0);
        QCOMPARE(changed.value(QStringLiteral("type")).toString(), QStringLiteral("income"));
        QCOMPARE(changed.value(QStringLiteral("account")).toLongLong(), balance);
        QCOMPARE(changed.value(QStringLiteral("category")).toString(), QStringLiteral("奖金"));
        // The income list holds only 工资; 奖金 is offered because the row now uses it.
        QCOMPARE(changed.value(QStringLiteral("categories")).toStringList(),
                 (QStringList{QStringLiteral("工资"), QStringLiteral("奖金")}));

        // An unknown type and no account.
        state.setRowType(0, QStringLiteral("loan"));
        // −1 stands for no account and is accepted, while the unknown type above is ignored and
        // leaves the row at income.
        state.setRowAccount(0, -1);
        QCOMPARE(state.rowDetails(0).value(QStringLiteral("type")).toString(), QStringLiteral("income"));
        QCOMPARE(state.rowDetails(0).value(QStringLiteral("account")).toLongLong(), -1);
    }
};

// Provides a QCoreApplication without a GUI, enough for the event loop that QTRY_COMPARE runs.
QTEST_GUILESS_MAIN(TestImportPreviewState)
#include "tst_import_preview_state.moc"
