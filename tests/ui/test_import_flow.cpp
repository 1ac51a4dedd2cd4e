#include "asset_ui_helpers.h"

#include "core/router/app_router.h"

#include <QJSValue>
#include <QQmlProperty>

using namespace AssetUi;
using namespace Qt::StringLiterals;

namespace {

const QString dataDir = QStringLiteral(IMPORT_TEST_DATA);

// The entries of a combo box whose model is a JavaScript array.
QStringList comboEntries(QQuickItem *combo)
{
    QVariant model = QQmlProperty::read(combo, u"model"_s);
    if (model.metaType() == QMetaType::fromType<QJSValue>())
        model = model.value<QJSValue>().toVariant();
    return model.toStringList();
}

// Picks the entry of a combo box by typing its first letter, as a user may. Each choice
// rebuilds the mapping rows, so the box is looked up again afterwards.
bool chooseInCombo(QmlHarness &h, const QString &objectName, const QString &entry)
{
    if (!h.type(objectName, entry.left(1)))
        return false;
    return h.waitUntil([&] {
        QQuickItem *combo = h.find(objectName);
        return combo && QQmlProperty::read(combo, u"currentText"_s).toString() == entry;
    });
}

} // namespace

// A WeChat bill walked through the import screens in the real window against the embedded
// backend: reached from the asset tab's menu, a payment method mapped to an account, a row
// unticked, booked, seen in the list of imports and on the balances, and undone.
class TestImportFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlHarness> h;

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<QmlHarness>();
        QVERIFY(h->start());
        QVERIFY(openOverview(*h));
        QVERIFY(storeAccount(*h, u"零钱"_s, 200));
        QVERIFY(storeAccount(*h, u"招商银行"_s, 1000));
        QVERIFY(waitForText(*h, u"netWorthText"_s, u"\uFFE51200.00"_s));
    }
    void cleanup() { h.reset(); }

    void previewMapImportAndUndo()
    {
        QVERIFY(h->click(u"moreButton"_s));
        QVERIFY(h->click(u"menuImport"_s));
        QTRY_COMPARE(h->location(), u"/import"_s);
        QVERIFY(h->waitFor(u"chooseFileButton"_s));
        // What the file dialog hands over.
        h->root().router()->pop();
        QTRY_COMPARE(h->location(), u"/"_s);
        h->root().router()->push(u"/import?file="_s + dataDir + u"/wechat_utf8.csv"_s);
        QVERIFY(h->waitUntil([&] { return h->text(u"importSummary"_s).startsWith(u"共 6 行"_s); }));

        // The red packet names no payment method: nothing can be booked until it has an account.
        QVERIFY(h->waitUntil([&] { return !h->text(u"importBlocker"_s).isEmpty(); }));
        QVERIFY(!enabled(*h, u"startImportButton"_s));
        QVERIFY(h->click(u"openMappingButton"_s));
        QString unmapped; // the red packet's box
        for (int index = 0; h->waitFor(u"methodAccount%1"_s.arg(index), 1000); ++index) {
            QQuickItem *combo = h->find(u"methodAccount%1"_s.arg(index));
            // The last choice of a method's box makes an account named like the method.
            if (comboEntries(combo).join(u'|').contains(u"新建账户“（未注明）”"_s))
                unmapped = combo->objectName();
        }
        QVERIFY(!unmapped.isEmpty());
        QVERIFY(chooseInCombo(*h, unmapped, u"零钱"_s));
        QVERIFY(h->click(u"closeMappingButton"_s));
        QTRY_VERIFY(h->text(u"importBlocker"_s).isEmpty());
        QTRY_VERIFY(!h->find(u"closeMappingButton"_s)); // the sheet is gone, its shade with it

        // Breakfast (12.50 from 零钱) stays out.
        QCOMPARE(h->text(u"startImportButton"_s), u"导入 4 笔"_s);
        QVERIFY(h->click(u"importRowTick0"_s));
        QTRY_COMPARE(h->text(u"startImportButton"_s), u"导入 3 笔"_s);
        QVERIFY(h->click(u"startImportButton"_s));

        QTRY_COMPARE(h->location(), u"/imports"_s);
        QVERIFY(h->waitFor(u"importEntry0"_s));
        QVERIFY(!h->find(u"importEntry1"_s));
        QTRY_VERIFY(h->messages().contains(u"已导入 3 笔交易"_s));

        // 零钱 200 + 200 − 30, 招商银行 1000 − 33.80.
        h->root().router()->pop();
        QTRY_COMPARE(h->location(), u"/"_s);
        QVERIFY(waitForText(*h, u"netWorthText"_s, u"\uFFE51336.20"_s));

        h->root().router()->push(u"/imports"_s);
        QVERIFY(h->click(u"undoImportButton0"_s));
        QVERIFY(h->click(u"undoImportDialogConfirm"_s));
        QVERIFY(h->waitFor(u"emptyImports"_s));
        h->root().router()->pop();
        QVERIFY(waitForText(*h, u"netWorthText"_s, u"\uFFE51200.00"_s));
    }

    // The empty transaction list offers the import.
    void emptyListOffersTheImport()
    {
        QVERIFY(h->click(u"tab_/transactions"_s));
        QVERIFY(h->click(u"emptyImportButton"_s));
        QTRY_COMPARE(h->location(), u"/import"_s);
    }
};

QTEST_MAIN(TestImportFlow)
#include "test_import_flow.moc"
