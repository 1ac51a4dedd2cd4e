// Cold start of the real program to its first frame with data, beside the bare Qt Quick window
// built with the same Qt (bench/startup/bare_window.cpp), the programs run in turn.
//
// For each ledger size (0, 20,000 and 100,000 transactions by default) a fixture is made once: a
// data folder whose embedded database holds one user with the household ledger of
// bench/support/household_ledger.h, and that user's session. Each run then starts the program
// signed in on that folder, on the asset tab ("/") and on the transaction list
// ("/transactions"), once with the offline snapshots of an earlier start and once without any
// (a first start on this computer). The program itself reports (StartupTiming,
// PENNYLOFT_STARTUP_REPORT) when its first frame showing the screen's data was swapped and when
// it had caught up with the backend; the peak memory of the whole run comes from the system.
//
// The session is kept in the system's credential store, as in real use, so the benchmark needs
// a Secret Service on the session bus and a display: bench/startup/run.sh provides both (Xvfb,
// a private D-Bus session, gnome-keyring). Linux only (posix_spawn, wait4).
//
//   bench/startup/run.sh [--runs 7] [--sizes 0,20000,100000] [--routes /,/transactions]
//                        [--baseline path-of-an-earlier-pennyloft]

#include "household_ledger.h"

#include "core/backend/auth/session_store.h"
#include "core/backend/backend_client.h"
#include "core/store/keychain_credential_store.h"
#include "core/store/memory_credential_store.h"
#include "server/local_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts programs as child processes, reads the timings they print and turns them into a Markdown
// table of medians. Bench stores a ledger per size, starts the program on it twice to produce
// snapshots, and sets that preferences folder aside. main then combines fixtures, routes and
// snapshot states into configurations and passes them in rounds to Bench::run, which ends in
// launch. prepare has to come first, because the configurations point at fixtures that Bench owns.
// The session is state carried from start to start: it goes into the credential store before the
// program runs and is read back afterwards.
extern char **environ;

namespace {

// One data folder with a stored ledger and its user's session.
struct Fixture
{
    int transactions = 0;
    QString root;
    // Replaced after a start by what the credential store then holds, so the next start signs in
    // with the current session.
    Session session;

    // These paths have to match where the program looks below XDG_DATA_HOME, or it would start
    // without the stored ledger. A root of /w/ledger-0 puts the preferences in
    // /w/ledger-0/data/Pennyloft/preferences.
    QString dataHome() const { return root + QStringLiteral("/data"); }
    QString configHome() const { return root + QStringLiteral("/config"); }
    QString programData() const { return dataHome() + QStringLiteral("/Pennyloft"); }
    QString preferences() const { return programData() + QStringLiteral("/preferences"); }
    // Lies outside dataHome(), so clearing the preferences before a run leaves this copy alone.
    QString savedSnapshots() const { return root + QStringLiteral("/preferences-with-snapshots"); }
};

// One way of starting: the bare window (no fixture), or the program on a fixture.
struct Config
{
    QString name;
    // Null selects the bare window. Otherwise it is borrowed from Bench, which has to outlive the
    // configuration.
    Fixture *fixture = nullptr;
    QString route;
    bool snapshots = false;
    bool baseline = false; // the earlier build given with --baseline
};

struct Run
{
    QString failure; // empty when the run reported what it should
    double firstFrameMs = 0;
    // The peak up to that frame as the program itself reports it, while peakKb is measured from
    // outside.
    qint64 firstFramePeakKb = 0;
    // Stays empty when no caught-up line was printed; the run is then left out of that one median
    // instead of counting as zero.
    std::optional<double> caughtUpMs;
    qint64 peakKb = 0; // the whole run, from the system
    double cpuSeconds = 0;
};

// Goes to stderr so that stdout carries nothing but the table and can be redirected to a file.
void progress(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

// Copies the files directly inside the folder, hidden ones included, but no subfolders. The target
// is emptied first because QFile::copy refuses to overwrite a file and old files would otherwise
// mix with the new ones.
void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files | QDir::Hidden))
        QFile::copy(source.filePath(name), to + u'/' + name);
}

// The values of "startup <milestone>-ms=<ms> peak-kb=<kb>" lines, by milestone.
std::map<QString, std::pair<double, qint64>> milestones(const QByteArray &output)
{
    std::map<QString, std::pair<double, qint64>> found;
    for (const QByteArray &line : output.split('\n')) {
        // Anything that is not exactly three fields starting with "startup" is passed over, so
        // other output of the program does no harm.
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() != 3 || fields.at(0) != "startup")
            continue;
        // For "startup first-data-frame-ms=412.5 peak-kb=98304" the split is at 16: the key is the
        // 16 characters before it, and the number starts 4 further on, after "-ms=".
        const qsizetype split = fields.at(1).indexOf("-ms=");
        if (split < 0)
            continue;
        // mid(8) skips "peak-kb=". A milestone printed twice keeps its last values, and a number
        // that does not parse becomes 0.
        found[QString::fromLatin1(fields.at(1).left(split))] = {fields.at(1).mid(split + 4).toDouble(),
                                                                fields.at(2).mid(8).toLongLong()};
    }
    return found;
}

// Starts the program with PENNYLOFT_STARTUP_REPORT set to this moment, waits for it to end
// and reads what it reported.
Run launch(const QString &program, const QStringList &arguments, QProcessEnvironment environment)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {.failure = QStringLiteral("no pipe")};
    // These actions run in the child, in the order they are added, before the program starts:
    // stdout goes into the pipe and stderr is dropped.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The first entry becomes argv[0] and is also the path to start. posix_spawn does not search
    // PATH, so it has to be a real path.
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    // The pointers borrow from argumentBytes, so they are taken once that list is complete, and it
    // has to live until the spawn returns.
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    // The null pointer marks the end of the list; posix_spawn takes no count.
    argv.push_back(nullptr);

    // On Linux the steady clock counts from the same origin in all processes, so the child can
    // subtract this moment from its own reading. Preparing the environment below falls inside the
    // measured time.
    const auto launched = std::chrono::steady_clock::now();
    environment.insert(
        QStringLiteral("PENNYLOFT_STARTUP_REPORT"),
        QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(launched.time_since_epoch()).count()));
    std::vector<QByteArray> environmentBytes;
    for (const QString &entry : environment.toStringList())
        environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // Returns the error number itself, with 0 for success, instead of setting errno.
    const int spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end, or the read loop below would never see the end of
    // the output while it held the pipe open itself.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return {.failure = QStringLiteral("could not start %1").arg(program)};
    }

    QByteArray output;
    char buffer[4096];
    ssize_t got = 0;
    // Reads to the end before waiting. The other way round, a child that filled the pipe would
    // block on writing while this process blocked on its exit.
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // Collects the ended child and its resource usage in one call. The figures belong to this
    // child, whereas getrusage for children would mix in the earlier runs.
    wait4(pid, &status, 0, &usage);

    Run run;
    // Linux gives ru_maxrss in kilobytes, the unit of the program's own peak-kb.
    run.peakKb = usage.ru_maxrss;
    // User and system time together: 1 s plus 250,000 µs gives 1.25.
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const auto reported = milestones(output);
    // Prefers the frame that shows data and falls back to the plain first frame for a program that
    // reports no other.
    const auto first = reported.count(QStringLiteral("first-data-frame"))
        ? reported.find(QStringLiteral("first-data-frame"))
        : reported.find(QStringLiteral("first-frame"));
    if (first == reported.end()) {
        run.failure = QStringLiteral("no first frame reported (exit status %1)").arg(status);
        return run;
    }
    run.firstFrameMs = first->second.first;
    run.firstFramePeakKb = first->second.second;
    if (const auto caughtUp = reported.find(QStringLiteral("caught-up")); caughtUp != reported.end())
        run.caughtUpMs = caughtUp->second.first;
    // A run that reported its frame still fails if it then crashed or exited with an error. status
    // is the raw wait value, so exit code 1 appears as 256 in the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.failure = QStringLiteral("the program ended with status %1").arg(status);
    return run;
}

// The fixture's data folder: an embedded database with one user and the ledger.
QCoro::Task<Session> storeFixture(Fixture *fixture)
{
    LocalServerOptions options;
    options.dataDir = fixture->programData() + QStringLiteral("/backend");
    options.port = 0;
    // A local of the coroutine, so it is destroyed before the caller gets the session; the program
    // started next then has the data folder to itself.
    LocalServer server(options);
    QString error;
    if (!server.start(&error))
        qFatal("the local server did not start: %s", qPrintable(error));
    // Keeps the sign-up out of the system's credential store. runProgram puts the returned session
    // there before a start.
    MemoryCredentialStore credentials;
    BackendClient client(server.url(), server.anonKey(), &credentials);
    const AuthResponse signedUp =
        co_await client.auth().signUp(QStringLiteral("household@example.com"), QStringLiteral("secret-123"));
    co_await storeHouseholdLedger(&client, fixture->transactions);
    co_return *signedUp.session;
}

// Owns the fixtures and puts a fixture's preferences and session in place before the program
// starts on it.
class Bench
{
public:
    Bench(QString program, QString baseline, QString bareWindow, QString work)
        : m_program(std::move(program))
        , m_baseline(std::move(baseline))
        , m_bareWindow(std::move(bareWindow))
        , m_work(std::move(work))
    {}

    void prepare(const QList<int> &sizes)
    {
        for (const int size : sizes) {
            auto fixture = std::make_unique<Fixture>();
            fixture->transactions = size;
            fixture->root = m_work + QStringLiteral("/ledger-%1").arg(size);
            // A folder given with --work may still hold the fixture of an earlier benchmark, and
            // the sign-up needs a fresh database.
            QDir(fixture->root).removeRecursively();
            QDir().mkpath(fixture->configHome());
            progress(QStringLiteral("storing a ledger of %1 transactions").arg(size));
            // Runs the event loop until the coroutine has finished, so the borrowed fixture
            // pointer stays valid throughout.
            fixture->session = QCoro::waitFor(storeFixture(fixture.get()));
            // One start per screen leaves the snapshots that a user who has used both has.
            for (const QString &route : {QStringLiteral("/transactions"), QStringLiteral("/")}) {
                // Calls runProgram directly because run() clears the preferences: the second start
                // has to add to what the first one left.
                const Run primed = runProgram(m_program, *fixture, route);
                // Stricter than a measured run: a start that never reported catching up also ends
                // the benchmark here.
                if (!primed.failure.isEmpty() || !primed.caughtUpMs)
                    qFatal("the program did not start on the fixture: %s", qPrintable(primed.failure));
            }
            copyFolder(fixture->preferences(), fixture->savedSnapshots());
            m_fixtures.push_back(std::move(fixture));
        }
    }

    // Clears the preferences whichever state is wanted, since the previous start may have written
    // new ones. The database is not reset and stays as earlier starts left it.
    Run run(const Config &config)
    {
        if (!config.fixture)
            return launch(m_bareWindow, {}, baseEnvironment());
        QDir(config.fixture->preferences()).removeRecursively();
        if (config.snapshots)
            copyFolder(config.fixture->savedSnapshots(), config.fixture->preferences());
        // Both builds start from the same saved preferences, which prepare() made with m_program.
        return runProgram(config.baseline ? m_baseline : m_program, *config.fixture, config.route);
    }

    const std::vector<std::unique_ptr<Fixture>> &fixtures() const { return m_fixtures; }

private:
    // Display, session bus and the rest of this process's environment pass on to the child.
    // launch() adds the report variable itself, as late as it can.
    static QProcessEnvironment baseEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("PENNYLOFT_STARTUP_REPORT"));
        return environment;
    }

    Run runProgram(const QString &program, Fixture &fixture, const QString &route)
    {
        // The fixtures share one credential store, which still holds the session of whichever ran
        // last. Without this save, the program could start on one ledger with the user of another.
        KeychainCredentialStore keychain;
        SessionStore sessions(&keychain);
        if (!QCoro::waitFor(sessions.save(fixture.session)))
            qFatal("the credential store did not keep the session: is a Secret Service running?");

        QProcessEnvironment environment = baseEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), fixture.dataHome());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), fixture.configHome());
        // Set for each start so that values from the calling shell do not reach the program.
        environment.insert(QStringLiteral("PENNYLOFT_BACKEND_URL"), QString());
        environment.insert(QStringLiteral("PENNYLOFT_UPDATE_SERVER"), QString());
        // Returns after the program has ended, so the session is read back once it can no longer
        // change it. If nothing is found, the fixture keeps the session it had.
        const Run run = launch(program, {QStringLiteral("--route"), route}, environment);

        // The program may have renewed the session meanwhile.
        if (const std::optional<Session> kept = QCoro::waitFor(sessions.load()))
            fixture.session = *kept;
        return run;
    }

    QString m_program;
    QString m_baseline;
    QString m_bareWindow;
    QString m_work;
    // Held by pointer so that a fixture keeps its address while the list grows; the configurations
    // rely on that.
    std::vector<std::unique_ptr<Fixture>> m_fixtures;
};

// Takes a copy because it sorts. With an even count it averages the middle pair: 1, 2, 3, 10 gives
// 2.5. Needs at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double minimum(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cold start of Pennyloft beside a bare Qt Quick window."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Runs of each configuration (default 7)."), QStringLiteral("n"),
                                        QStringLiteral("7"));
    const QCommandLineOption sizesOption(QStringLiteral("sizes"),
                                         QStringLiteral("Ledger sizes (default 0,20000,100000)."),
                                         QStringLiteral("list"), QStringLiteral("0,20000,100000"));
    const QCommandLineOption routesOption(QStringLiteral("routes"),
                                          QStringLiteral("Screens to open (default /,/transactions)."),
                                          QStringLiteral("list"), QStringLiteral("/,/transactions"));
    const QCommandLineOption programOption(QStringLiteral("program"),
                                           QStringLiteral("The program (default: pennyloft beside this one)."),
                                           QStringLiteral("path"));
    const QCommandLineOption bareOption(
        QStringLiteral("bare"), QStringLiteral("The bare window (default: beside this one)."), QStringLiteral("path"));
    const QCommandLineOption workOption(QStringLiteral("work"),
                                        QStringLiteral("Folder for the fixtures (default: a temporary one)."),
                                        QStringLiteral("path"));
    const QCommandLineOption baselineOption(
        QStringLiteral("baseline"),
        QStringLiteral("An earlier build of the program, started in turn beside it on the same fixtures."),
        QStringLiteral("path"));
    parser.addOptions({runsOption, sizesOption, routesOption, programOption, bareOption, workOption, baselineOption});
    // Ends the process by itself on --help or an unknown option.
    parser.process(app);

    const QString binaries = QCoreApplication::applicationDirPath();
    const QString program =
        parser.isSet(programOption) ? parser.value(programOption) : binaries + QStringLiteral("/pennyloft");
    const QString bare =
        parser.isSet(bareOption) ? parser.value(bareOption) : binaries + QStringLiteral("/startup_bare_window");
    // Deletes its folder when main returns, while fixtures under --work remain on disk.
    QTemporaryDir temporary;
    const QString work = parser.isSet(workOption) ? parser.value(workOption) : temporary.path();
    const int runs = parser.value(runsOption).toInt();
    QList<int> sizes;
    // Text that is not a number becomes 0 and so stands for the empty ledger.
    for (const QString &size : parser.value(sizesOption).split(u','))
        sizes.append(size.toInt());
    const QStringList routes = parser.value(routesOption).split(u',');

    // Empty unless the option was given, which is what leaves the baseline configurations out
    // below.
    const QString baseline = parser.value(baselineOption);
    Bench bench(program, baseline, bare, work);
    bench.prepare(sizes);

    // The bare window has to stay first: the comparison below takes its times from
    // results.front().
    std::vector<Config> configs{{.name = QStringLiteral("bare Qt Quick Controls Material window")}};
    // The defaults give 1 + 3 × 2 × 2 = 13 configurations, 91 starts at 7 runs; with a baseline
    // there are 25.
    for (const auto &fixture : bench.fixtures()) {
        for (const QString &route : routes) {
            for (const bool snapshots : {true, false}) {
                const QString name =
                    QStringLiteral("%1 %2, %3")
                        .arg(fixture->transactions)
                        .arg(route, snapshots ? QStringLiteral("snapshots") : QStringLiteral("no snapshots"));
                configs.push_back({.name = name, .fixture = fixture.get(), .route = route, .snapshots = snapshots});
                if (!baseline.isEmpty())
                    configs.push_back({.name = name + QStringLiteral(", baseline"),
                                       .fixture = fixture.get(),
                                       .route = route,
                                       .snapshots = snapshots,
                                       .baseline = true});
            }
        }
    }

    // Interleaved: every configuration once per round, so that a slow spell of the machine
    // touches them all alike.
    std::vector<std::vector<Run>> results(configs.size());
    for (int round = 1; round <= runs; ++round) {
        progress(QStringLiteral("round %1 of %2").arg(round).arg(runs));
        for (size_t i = 0; i < configs.size(); ++i) {
            const Run run = bench.run(configs[i]);
            if (!run.failure.isEmpty())
                progress(QStringLiteral("  %1: %2").arg(configs[i].name, run.failure));
            // Failed runs are kept too, so that the table can count them.
            results[i].push_back(run);
        }
    }

    std::vector<double> bareTimes;
    for (const Run &run : results.front())
        bareTimes.push_back(run.firstFrameMs);
    const double floorMs = median(bareTimes);

    std::printf("| start | first data frame, min / median (ms) | × bare window (median) | peak RSS at that "
                "frame, median (MB) | caught up, median (ms) | peak RSS of the run, median (MB) | CPU, median (s) |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < configs.size(); ++i) {
        std::vector<double> first, firstPeak, caughtUp, peak, cpu;
        int failed = 0;
        for (const Run &run : results[i]) {
            if (!run.failure.isEmpty()) {
                ++failed;
                continue;
            }
            first.push_back(run.firstFrameMs);
            // Kilobytes to the table's MB: 204,800 becomes 200.
            firstPeak.push_back(double(run.firstFramePeakKb) / 1024);
            if (run.caughtUpMs)
                caughtUp.push_back(*run.caughtUpMs);
            peak.push_back(double(run.peakKb) / 1024);
            cpu.push_back(run.cpuSeconds);
        }
        // median and minimum need at least one value, so a configuration without a successful run
        // gets its own row and goes no further.
        if (first.empty()) {
            std::printf("| %s | every run failed | | | | | |\n", qPrintable(configs[i].name));
            continue;
        }
        // Can be empty even though runs succeeded, since the caught-up milestone is optional.
        const QString caughtUpText = caughtUp.empty() ? QStringLiteral("—") : QString::number(median(caughtUp), 'f', 0);
        // With a bare-window median of 200 ms, runs of 410, 432 and 450 ms print as "410 / 432"
        // and 2.16. The temporary strings behind qPrintable live until the call is over.
        std::printf("| %s%s | %.0f / %.0f | %.2f | %.0f | %s | %.0f | %.2f |\n", qPrintable(configs[i].name),
                    failed ? qPrintable(QStringLiteral(" (%1 runs failed)").arg(failed)) : "", minimum(first),
                    median(first), median(first) / floorMs, median(firstPeak), qPrintable(caughtUpText), median(peak),
                    median(cpu));
    }
    return 0;
}
