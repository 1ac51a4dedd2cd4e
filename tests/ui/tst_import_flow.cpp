#include "asset_ui_helpers.h"

#include "core/router/app_router.h"

#include <QJSValue>
#include <QQmlProperty>

using namespace AssetUi;

namespace {

const QString dataDir = QStringLiteral(IMPORT_TEST_DATA);

// The entries of a combo box whose model is a JavaScript array.
QStringList comboEntries(QQuickItem *combo)
{
    QVariant model = QQmlProperty::read(combo, QStringLiteral("model"));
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
        return combo && QQmlProperty::read(combo, QStringLiteral("currentText")).toString() == entry;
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
        QVERIFY(storeAccount(*h, QStringLiteral("零钱"), 200));
        QVERIFY(storeAccount(*h, QStringLiteral("招商银行"), 1000));
        QVERIFY(waitForText(*h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE51200.00")));
    }
    void cleanup() { h.reset(); }

    void previewMapImportAndUndo()
    {
        QVERIFY(h->click(QStringLiteral("moreButton")));
        QVERIFY(h->click(QStringLiteral("menuImport")));
        QTRY_COMPARE(h->location(), QStringLiteral("/import"));
        QVERIFY(h->waitFor(QStringLiteral("chooseFileButton")));
        // What the file dialog hands over.
        h->root().router()->pop();
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        h->root().router()->push(QStringLiteral("/import?file=") + dataDir + QStringLiteral("/wechat_utf8.csv"));
        QVERIFY(h->waitUntil(
            [&] { return h->text(QStringLiteral("importSummary")).startsWith(QStringLiteral("共 6 笔")); }));

        // The red packet names no payment method: nothing can be booked until it has an account.
        QVERIFY(h->waitUntil([&] { return !h->text(QStringLiteral("importBlocker")).isEmpty(); }));
        QVERIFY(!enabled(*h, QStringLiteral("startImportButton")));
        QVERIFY(h->click(QStringLiteral("openMappingButton")));
        QString unmapped; // the red packet's box
        for (int index = 0; h->waitFor(QStringLiteral("methodAccount%1").arg(index), 1000); ++index) {
            QQuickItem *combo = h->find(QStringLiteral("methodAccount%1").arg(index));
            // The last choice of a method's box makes an account named like the method.
            if (comboEntries(combo).join(u'|').contains(QStringLiteral("新建账户“（未注明）”")))
                unmapped = combo->objectName();
        }
        QVERIFY(!unmapped.isEmpty());
        QVERIFY(chooseInCombo(*h, unmapped, QStringLiteral("零钱")));
        QVERIFY(h->click(QStringLiteral("closeMappingButton")));
        QTRY_VERIFY(h->text(QStringLiteral("importBlocker")).isEmpty());
        QTRY_VERIFY(!h->find(QStringLiteral("closeMappingButton"))); // the sheet is gone, its shade with it

        // Breakfast (12.50 from 零钱) stays out.
        QCOMPARE(h->text(QStringLiteral("startImportButton")), QStringLiteral("导入 4 笔"));
        QVERIFY(h->click(QStringLiteral("importRowTick0")));
        QTRY_COMPARE(h->text(QStringLiteral("startImportButton")), QStringLiteral("导入 3 笔"));
        QVERIFY(h->click(QStringLiteral("startImportButton")));

        QTRY_COMPARE(h->location(), QStringLiteral("/imports"));
        QVERIFY(h->waitFor(QStringLiteral("importEntry0")));
        QVERIFY(!h->find(QStringLiteral("importEntry1")));
        QTRY_VERIFY(h->messages().contains(QStringLiteral("已导入 3 笔交易")));

        // 零钱 200 + 200 − 30, 招商银行 1000 − 33.80.
        h->root().router()->pop();
        QTRY_COMPARE(h->location(), QStringLiteral("/"));
        QVERIFY(waitForText(*h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE51336.20")));

        h->root().router()->push(QStringLiteral("/imports"));
        QVERIFY(h->click(QStringLiteral("undoImportButton0")));
        QVERIFY(h->click(QStringLiteral("undoImportDialogConfirm")));
        QVERIFY(h->waitFor(QStringLiteral("emptyImports")));
        h->root().router()->pop();
        QVERIFY(waitForText(*h, QStringLiteral("netWorthText"), QStringLiteral("\uFFE51200.00")));
    }

    // The empty transaction list offers the import.
    void emptyListOffersTheImport()
    {
        QVERIFY(h->click(QStringLiteral("tab_/transactions")));
        QVERIFY(h->click(QStringLiteral("emptyImportButton")));
        QTRY_COMPARE(h->location(), QStringLiteral("/import"));
    }
};

QTEST_MAIN(TestImportFlow)
#include "tst_import_flow.moc"
