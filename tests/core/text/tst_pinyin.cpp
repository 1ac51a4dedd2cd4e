/*
 * Checks the lookup from Chinese characters to toneless pinyin at three levels: one character, a
 * whole text, and the syllable table behind both. The first two are data-driven, each _data() slot
 * filling the rows that the slot of the same name fetches. The last two walk the table and a block
 * of characters through numeric syllable ids, so they catch errors in data that no sample row
 * touches.
 */
#include "core/text/pinyin.h"

#include <QtTest>

class TestPinyin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOneCharacter_data();
    void readsOneCharacter();
    void readsText_data();
    void readsText();
    void tableHoldsOnlyPlainSyllables();
    void commonCharactersHaveReadings();
};

void TestPinyin::readsOneCharacter_data()
{
    QTest::addColumn<uint>("character");
    QTest::addColumn<QString>("syllable");

    QTest::newRow("first tone") << uint(U'支') << "zhi";
    QTest::newRow("fourth tone") << uint(U'付') << "fu";
    QTest::newRow("third tone") << uint(U'宝') << "bao";
    QTest::newRow("餐") << uint(U'餐') << "can";
    QTest::newRow("饮") << uint(U'饮') << "yin";
    QTest::newRow("ü is v") << uint(U'绿') << "lv";
    QTest::newRow("ü with third tone") << uint(U'女') << "nv";
    QTest::newRow("u stays u") << uint(U'路') << "lu";
    QTest::newRow("first of several readings") << uint(U'行') << "xing";
    QTest::newRow("first character of the table") << uint(0x3400) << "qiu";
    QTest::newRow("outside the basic plane") << uint(0x20000) << "he";
    // From here on the characters have no reading, and the answer is an empty syllable, not the
    // character itself; keeping such characters is left to readingOf().
    QTest::newRow("Latin letter") << uint(U'a') << "";
    QTest::newRow("digit") << uint(U'1') << "";
    QTest::newRow("CJK punctuation") << uint(U'。') << "";
    QTest::newRow("kana") << uint(U'の') << "";
    // One past the last code point, 0x10FFFF, so the lookup has to cope with values no table
    // covers.
    QTest::newRow("beyond Unicode") << uint(0x110000) << "";
}

void TestPinyin::readsOneCharacter()
{
    QFETCH(uint, character);
    QFETCH(QString, syllable);

    QCOMPARE(QString(Pinyin::syllableOf(char32_t(character))), syllable);
}

void TestPinyin::readsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("initials");

    QTest::newRow("支付宝") << "支付宝"
                            << "zhifubao"
                            << "zfb";
    QTest::newRow("餐饮") << "餐饮"
                          << "canyin"
                          << "cy";
    QTest::newRow("mixed text keeps the rest lower-cased") << "星巴克 Coffee 2杯"
                                                           << "xingbake coffee 2bei"
                                                           << "xbk coffee 2b";
    QTest::newRow("no Chinese") << "Taxi #12"
                                << "taxi #12"
                                << "taxi #12";
    // U+20000 takes two UTF-16 units but reads as the single syllable "he"; with the plain x after
    // it that gives "hex" and the initials "hx".
    QTest::newRow("surrogate pair is one character") << QString::fromUcs4(U"\U00020000x") << "hex"
                                                     << "hx";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestPinyin::readsText()
{
    QFETCH(QString, text);
    QFETCH(QString, full);
    QFETCH(QString, initials);

    const Pinyin::Reading reading = Pinyin::readingOf(text);
    QCOMPARE(reading.full, full);
    QCOMPARE(reading.initials, initials);
}

// The generator drops every tone mark and writes ü as v: a syllable with anything but a–z, or
// the list out of order or repeated, means a reading was misread.
void TestPinyin::tableHoldsOnlyPlainSyllables()
{
    // Without a lower bound, an empty table would pass the loop below unnoticed.
    QVERIFY(Pinyin::syllableCount() > 350);
    QVERIFY(Pinyin::syllableCount() < 1000);
    QString previous;
    for (qsizetype id = 0; id < Pinyin::syllableCount(); ++id) {
        const QString syllable = Pinyin::syllableText(Pinyin::SyllableId(id));
        QVERIFY2(!syllable.isEmpty(), qPrintable(QString::number(id)));
        for (const QChar letter : syllable)
            QVERIFY2(letter >= u'a' && letter <= u'z', qPrintable(syllable));
        // The strict comparison rejects repeats as well as wrong order; the first syllable passes
        // because an empty string sorts before it.
        QVERIFY2(previous < syllable, qPrintable(previous + u' ' + syllable));
        previous = syllable;
    }
    // Every id in the loop had a non-empty text, so this also shows that noSyllable is none of
    // them.
    QCOMPARE(QString(Pinyin::syllableText(Pinyin::noSyllable)), QString());
}

// Unihan gives nearly every character of the unified block U+4E00–U+9FFF a Mandarin reading.
void TestPinyin::commonCharactersHaveReadings()
{
    int withReading = 0;
    for (char32_t character = 0x4E00; character <= 0x9FFF; ++character)
        withReading += Pinyin::syllableIdOf(character) != Pinyin::noSyllable ? 1 : 0;
    // The block has 0x9FFF - 0x4E00 + 1 = 20992 code points, so at most 991 may lack a reading.
    QVERIFY2(withReading > 20000, qPrintable(QString::number(withReading)));
}

QTEST_APPLESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
