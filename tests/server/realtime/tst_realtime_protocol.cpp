// The pieces of the change-stream protocol that need no socket: message framing and which
// changes a join entry selects.

#include "server/realtime/change_binding.h"
#include "server/realtime/phoenix_message.h"

#include <QJsonArray>
#include <QTest>

// Each test is data-driven: the _data() function fills a table, and Qt Test runs the function of
// the same name once per row.
class RealtimeProtocolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesBothFramings_data();
    void decodesBothFramings();
    void encodedMessageDecodesToItself_data();
    void encodedMessageDecodesToItself();
    void bindingSelectsChanges_data();
    void bindingSelectsChanges();
};

// The topic column is compared only for rows that decode, so the empty topic of an invalid row is
// never looked at.
void RealtimeProtocolTest::decodesBothFramings_data()
{
    QTest::addColumn<QString>("vsn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("topic");

    QTest::newRow("v1 object")
        << "1.0.0"
        << R"({"topic":"realtime:a","event":"phx_join","payload":{"x":1},"ref":"1","join_ref":"1"})" << true
        << "realtime:a";
    // join_ref may be missing altogether, as in this heartbeat, and the message still decodes.
    QTest::newRow("v1 without join_ref") << "1.0.0"
                                         << R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"2"})" << true
                                         << "phoenix";
    // A ref may be a number as well as a string.
    QTest::newRow("v1 numeric ref") << "1.0.0"
                                    << R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":2})" << true
                                    << "phoenix";
    // The framing follows the version and is not guessed from the text: this has the five-part
    // shape of 2.0.0 but is refused under 1.0.0.
    QTest::newRow("v1 given an array") << "1.0.0"
                                       << R"([null,"1","phoenix","heartbeat",{}])" << false << "";
    QTest::newRow("v1 topic not text") << "1.0.0"
                                       << R"({"topic":5,"event":"heartbeat","payload":{},"ref":"1"})" << false << "";
    QTest::newRow("v1 payload not object")
        << "1.0.0"
        << R"({"topic":"phoenix","event":"heartbeat","payload":"x","ref":"1"})" << false << "";
    QTest::newRow("v2 array") << "2.0.0"
                              << R"(["1","1","realtime:a","phx_join",{}])" << true << "realtime:a";
    // Four items where the array framing has five, so the positions no longer line up with the
    // fields.
    QTest::newRow("v2 short array") << "2.0.0"
                                    << R"(["1","realtime:a","phx_join",{}])" << false << "";
    QTest::newRow("v2 given an object") << "2.0.0"
                                        << R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"1"})" << false
                                        << "";
    QTest::newRow("not JSON") << "1.0.0"
                              << "hello" << false << "";
}

void RealtimeProtocolTest::decodesBothFramings()
{
    QFETCH(QString, vsn);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, topic);
    const auto version = PhoenixCodec::versionFromText(vsn);
    // versionFromText() returns an optional, so it is checked before the dereference below; a row
    // with an unknown version would stop here.
    QVERIFY(version);
    const auto message = PhoenixCodec(*version).decode(text);
    QCOMPARE(message.has_value(), valid);
    if (message)
        QCOMPARE(message->topic, topic);
}

void RealtimeProtocolTest::encodedMessageDecodesToItself_data()
{
    QTest::addColumn<QString>("vsn");
    QTest::newRow("1.0.0") << "1.0.0";
    QTest::newRow("2.0.0") << "2.0.0";
}

void RealtimeProtocolTest::encodedMessageDecodesToItself()
{
    QFETCH(QString, vsn);
    const PhoenixCodec codec(*PhoenixCodec::versionFromText(vsn));
    // The fields are join ref, ref, topic, event and payload. The null ref and the non-ASCII text,
    // in both topic and payload, are the cases a framing could lose.
    const PhoenixMessage sent{QJsonValue("4"), QJsonValue::Null, "realtime:账本", "postgres_changes",
                              QJsonObject{{"ids", QJsonArray{1, 2}}, {"note", QStringLiteral("¥ 12.50")}}};
    const auto received = codec.decode(codec.encode(sent));
    QVERIFY(received);
    QCOMPARE(received->joinRef, sent.joinRef);
    // A null ref must come back as null, not as text or a number.
    QVERIFY(received->ref.isNull());
    QCOMPARE(received->topic, sent.topic);
    QCOMPARE(received->event, sent.event);
    QCOMPARE(received->payload, sent.payload);
}

// Each row pairs one join entry with one change. The filters are judged against the row built in
// bindingSelectsChanges(), so its values and these expectations have to be changed together.
void RealtimeProtocolTest::bindingSelectsChanges_data()
{
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("selected");

    auto entry = [](const char *event, const char *table, const char *filter = nullptr) {
        QJsonObject e{{"event", event}, {"schema", "public"}};
        // A null table leaves the key out instead of sending an empty name, which is how an entry
        // asks for every table.
        if (table)
            e.insert("table", table);
        if (filter)
            e.insert("filter", filter);
        return e;
    };
    // The row under test: {"id": 7, "account_id": 3, "category": "餐饮", "amount": 12.5}
    QTest::newRow("all events") << entry("*", "transactions") << "UPDATE"
                                << "transactions" << true;
    QTest::newRow("same event") << entry("INSERT", "transactions") << "INSERT"
                                << "transactions" << true;
    QTest::newRow("other event") << entry("INSERT", "transactions") << "DELETE"
                                 << "transactions" << false;
    QTest::newRow("other table") << entry("*", "accounts") << "INSERT"
                                 << "transactions" << false;
    QTest::newRow("every table") << entry("*", nullptr) << "INSERT"
                                 << "budgets" << true;
    // account_id is 3 in the row, so eq.3 holds and eq.4 below does not.
    QTest::newRow("eq number holds") << entry("*", "transactions", "account_id=eq.3") << "INSERT"
                                     << "transactions" << true;
    QTest::newRow("eq number fails") << entry("*", "transactions", "account_id=eq.4") << "INSERT"
                                     << "transactions" << false;
    QTest::newRow("eq text") << entry("*", "transactions", "category=eq.餐饮") << "INSERT"
                             << "transactions" << true;
    // The row's category equals the filter value, so neq rejects it.
    QTest::newRow("neq") << entry("*", "transactions", "category=neq.餐饮") << "INSERT"
                         << "transactions" << false;
    // 12.5 is greater than 9 as a number, but as text "12.5" sorts before "9" and the row would be
    // missed.
    QTest::newRow("gt compares numbers, not text") << entry("*", "transactions", "amount=gt.9") << "INSERT"
                                                   << "transactions" << true;
    // Tests the boundary, 12.5 against 12.5, with a value that has a dot of its own: the operator
    // has to end at the first dot.
    QTest::newRow("lte") << entry("*", "transactions", "amount=lte.12.5") << "INSERT"
                         << "transactions" << true;
    // The row's id is 7, which is in the list 5, 7, 9 but not in 5, 9.
    QTest::newRow("in holds") << entry("*", "transactions", "id=in.(5,7,9)") << "INSERT"
                              << "transactions" << true;
    QTest::newRow("in fails") << entry("*", "transactions", "id=in.(5,9)") << "INSERT"
                              << "transactions" << false;
    // A deleted row is known by its key alone: Supabase passes deletes to filtered channels.
    QTest::newRow("delete passes a filter") << entry("*", "transactions", "account_id=eq.4") << "DELETE"
                                            << "transactions" << true;
    // A delete passes over the filter but not the table: id=eq.7 would even fit the row, yet the
    // entry is for accounts.
    QTest::newRow("delete of another table") << entry("*", "accounts", "id=eq.7") << "DELETE"
                                             << "transactions" << false;
    // The row has no user_name, and a filter on an absent column selects nothing.
    QTest::newRow("missing column") << entry("*", "transactions", "user_name=eq.7") << "INSERT"
                                    << "transactions" << false;
}

void RealtimeProtocolTest::bindingSelectsChanges()
{
    QFETCH(QJsonObject, entry);
    QFETCH(QString, type);
    QFETCH(QString, table);
    QFETCH(bool, selected);

    QString error;
    // An entry that cannot be used yields no binding, and QVERIFY2 then prints the text left in
    // error.
    const auto binding = ChangeBinding::fromJoinEntry(entry, 1, &error);
    QVERIFY2(binding, qPrintable(error));
    const QJsonObject row{{"id", 7}, {"account_id", 3}, {"category", "餐饮"}, {"amount", 12.5}};
    const bool isDelete = type == "DELETE";
    // A delete has its row in the old record and an empty new one. Insert and update are the other
    // way round, so even an update carries no old values here.
    const RowChange change{
        table, type, isDelete ? QJsonObject{} : row, isDelete ? row : QJsonObject{}, "alice", "2026-08-01T10:00:00Z"};
    QCOMPARE(binding->matches(change), selected);
}

QTEST_MAIN(RealtimeProtocolTest)
#include "tst_realtime_protocol.moc"
