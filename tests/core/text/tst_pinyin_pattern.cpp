/*
 * Checks, row by row, whether a word typed in Latin letters matches Chinese text through its
 * pinyin. The data function lists text, word and expected answer, and the test function builds a
 * pattern from the word and runs it over the text. Together the rows fix the rules: the word must
 * be used up on consecutive syllables, a syllable may be cut to a prefix, the match may start
 * inside the text, and a blank or a Latin letter ends a run.
 */
#include "core/text/pinyin_pattern.h"

#include <QtTest>

class TestPinyinPattern : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesChineseText_data();
    void matchesChineseText();
};

void TestPinyinPattern::matchesChineseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("matches");

    QTest::newRow("whole syllables") << "支付宝"
                                     << "zhifubao" << true;
    QTest::newRow("initials") << "支付宝"
                              << "zfb" << true;
    QTest::newRow("upper case") << "支付宝"
                                << "ZFB" << true;
    QTest::newRow("initials and whole syllables mixed") << "支付宝"
                                                        << "zhifb" << true;
    QTest::newRow("initial of two letters") << "支付宝"
                                            << "zhfb" << true;
    QTest::newRow("last syllable begun") << "支付宝"
                                         << "zhifub" << true;
    QTest::newRow("one syllable begun") << "支付宝"
                                        << "zh" << true;
    QTest::newRow("syllables inside the text") << "支付宝"
                                               << "fubao" << true;
    QTest::newRow("initials inside the text") << "支付宝"
                                              << "fb" << true;
    QTest::newRow("餐饮 by initials") << "餐饮"
                                      << "cy" << true;
    QTest::newRow("餐饮 whole") << "餐饮"
                                << "canyin" << true;
    // The match starts after the blank: "c", "y" and "f" come from 餐, 饮 and 费, which stand next to
    // each other.
    QTest::newRow("inside longer text") << "午饭 餐饮费"
                                        << "cyf" << true;
    // "zhc" must take "zh" from 支 to go on with 持's "c"; "zhic" takes all of "zhi".
    QTest::newRow("shorter prefix of a syllable") << "支持"
                                                  << "zhc" << true;
    QTest::newRow("longer prefix of a syllable") << "支持"
                                                 << "zhic" << true;
    QTest::newRow("ü typed as v") << "绿色"
                                  << "lvse" << true;
    QTest::newRow("ü typed as u") << "绿色"
                                  << "luse" << true;
    // 路 is "lu" with a plain u, so "v" must not be accepted as another spelling of every u.
    QTest::newRow("v is only ü") << "路"
                                 << "lv" << false;

    QTest::newRow("syllables out of order") << "支付宝"
                                            << "zbf" << false;
    // "zhi", "fu" and "bao" use up all three characters, which leaves the last "o" without a
    // syllable.
    QTest::newRow("letters past the end") << "支付宝"
                                          << "zhifubaoo" << false;
    // "z" fits 支 and "b" fits 宝, but 付 between them may not be passed over.
    QTest::newRow("syllable skipped") << "支付宝"
                                      << "zb" << false;
    QTest::newRow("run broken by a blank") << "支付 宝"
                                           << "zfb" << false;
    QTest::newRow("run broken by a Latin letter") << "支付a宝"
                                                  << "zfb" << false;
    QTest::newRow("Latin text is not read as pinyin") << "coffee"
                                                      << "coffee" << false;
    QTest::newRow("not only letters") << "支付宝"
                                      << "zfb1" << false;
    // An empty word matches nothing, rather than everything as an empty substring would.
    QTest::newRow("empty word") << "支付宝"
                                << "" << false;
    QTest::newRow("empty text") << ""
                                << "zfb" << false;
    // 64 letters is the first length beyond the 63 named in the row.
    QTest::newRow("longer than 63 letters") << "支付宝" << QString(64, u'z') << false;
}

void TestPinyinPattern::matchesChineseText()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(bool, matches);

    QCOMPARE(PinyinPattern(word).matches(QStringView(text)), matches);
}

QTEST_APPLESS_MAIN(TestPinyinPattern)
#include "tst_pinyin_pattern.moc"
