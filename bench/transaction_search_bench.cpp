// The transaction list's search over a made-up ledger of 100,000 transactions: one query of
// each kind (a word, a pinyin word, an amount range, a tag), from the line's parse to the list
// of positions found, against a prebuilt TransactionSearchIndex; and the index's build, which
// runs on a worker thread whenever the list changes. Goal: a query answers in 30 ms or less.
#include "features/transaction/search/transaction_search_index.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

// The length of both ledger() and tags(): the index is built from the two together, and the tag
// list at position i belongs to the transaction at position i, so they must stay equally long.
constexpr int ledgerSize = 100'000;

QList<TransactionModel> ledger()
{
    static const std::array merchants{
        "星巴克",   "麦当劳",      "肯德基",    "全家便利店", "美团外卖", "滴滴出行", "地铁",   "中国石化",
        "盒马鲜生", "京东",        "淘宝",      "拼多多",     "电影院",   "理发店",   "药店",   "菜市场",
        "Costco",   "Apple Store", "IKEA 宜家", "物业",       "国家电网", "中国移动", "健身房", "书店",
        "花店",     "水果店",      "面包房",    "海底捞",     "瑞幸咖啡", "喜茶",     "洗衣店", "停车场",
        "高铁",     "机场大巴",    "酒店",      "医院",       "学校",
    };
    static const std::array items{
        "午饭", "晚饭", "早餐", "咖啡", "打车", "加油", "日用品", "衣服", "水电费", "话费",   "会员",   "礼物",
        "零食", "门票", "车票", "房租", "药",   "书",   "水果",   "蔬菜", "dinner", "snacks", "ticket",
    };
    static const std::array categories{"餐饮", "交通", "购物", "居住", "娱乐", "医疗",
                                       "教育", "通讯", "人情", "旅行", "数码", "其他"};
    QList<TransactionModel> transactions;
    transactions.reserve(ledgerSize);
    const QDateTime start(QDate(2022, 1, 1), QTime(8, 0));
    for (int i = 0; i < ledgerSize; ++i) {
        const bool transfer = i % 11 == 0;
        const bool income = !transfer && i % 13 == 0;
        // Every field follows from i, so each run searches the same data. Transfers carry both
        // accounts, incomes just the receiving one, expenses just the paying one; i = 143 divides
        // by 11 and 13 and is a transfer. Amounts run from 0.00 to 4999.99: i = 64 gives 506816 %
        // 500000 = 6816, so 68.16. i = 9 is described as "京东 咖啡", and one in six has no
        // description. Times rise by 15 minutes and end in November 2024.
        transactions.append(TransactionModel({
            .id = i + 1,
            .fromAccount = income ? std::nullopt : std::optional<qint64>(1 + i % 8),
            .toAccount = transfer || income ? std::optional<qint64>(1 + (i / 8) % 8) : std::nullopt,
            .amount = (i * 7919 % 500000) / 100.0,
            .type = transfer ? "transfer"
                : income     ? "income"
                             : "expense",
            .category = QString::fromUtf8(categories[std::size_t(i) % categories.size()]),
            .description = i % 6 == 5
                ? std::nullopt
                : std::optional<QString>(QString::fromUtf8(merchants[std::size_t(i) % merchants.size()]) + u' ' +
                                         QString::fromUtf8(items[std::size_t(i / 3) % items.size()])),
            .time = RecordTime(start.addSecs(qint64(i) * 900)),
        }));
    }
    return transactions;
}

// The keys cover 1 to 8, the range of the account ids that ledger() deals out, so each account id
// in it has a name.
QHash<qint64, QString> accountNames()
{
    return {{1, "支付宝"},   {2, "微信"},   {3, "招商银行"}, {4, "现金"},
            {5, "工商银行"}, {6, "信用卡"}, {7, "花呗"},     {8, "余额宝"}};
}

// One transaction in ten has a tag, one in thirty a second one.
QList<QStringList> tags()
{
    static const std::array names{"出差", "报销", "旅行", "家庭", "Work"};
    // Sized up front with empty lists, so that list[i] is valid and an untagged transaction still
    // holds its place. The two tests below pick different transactions: i = 3 gets names[0] and i
    // = 7 gets names[(0 + 1) % 5], which is "报销".
    QList<QStringList> list(ledgerSize);
    for (int i = 0; i < ledgerSize; ++i) {
        if (i % 10 == 3)
            list[i].append(QString::fromUtf8(names[std::size_t(i / 10) % names.size()]));
        if (i % 30 == 7)
            list[i].append(QString::fromUtf8(names[std::size_t(i / 30 + 1) % names.size()]));
    }
    return list;
}

// Built on the first call and then kept until the program ends, so the search cases share one
// build. BM_Search calls this before its loop, which keeps the build out of the measured time.
const TransactionSearchIndex &sharedIndex()
{
    static const TransactionSearchIndex index = TransactionSearchIndex::build(ledger(), accountNames(), tags());
    return index;
}

void BM_Search(benchmark::State &state, const char *line)
{
    const TransactionSearchIndex &index = sharedIndex();
    const QString text = QString::fromUtf8(line);
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<qsizetype> positions = index.search(TransactionQuery::parse(text));
        found = positions.size();
        benchmark::DoNotOptimize(positions.constData());
    }
    // The count from the last pass. The query and index do not change between passes, so it
    // describes them all and shows whether a case matched anything.
    state.counters["found"] = double(found);
}

// The three inputs are made before the loop and reused. Each pass builds a temporary index and
// destroys it again, so the time includes freeing it.
void BM_BuildIndex(benchmark::State &state)
{
    const QList<TransactionModel> transactions = ledger();
    const QHash<qint64, QString> names = accountNames();
    const QList<QStringList> tagLists = tags();
    for (auto _ : state)
        benchmark::DoNotOptimize(TransactionSearchIndex::build(transactions, names, tagLists).size());
}

} // namespace

BENCHMARK_CAPTURE(BM_Search, word, "咖啡")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, latin_word, "dinner")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, pinyin_initials, "xbk")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, pinyin_syllables, "haidilao")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, word_found_nowhere, "qqqq")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, amount_range, "100-200")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, tag, "#出差")->Unit(benchmark::kMillisecond);
// "cy" and "zfb" are the pinyin initials of 餐饮 and 支付宝, a category and an account of this ledger.
BENCHMARK_CAPTURE(BM_Search, four_terms, "cy >30 2024 zfb")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
