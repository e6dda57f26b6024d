// Local files others could plant or read: modules load only from a folder
// and files nobody else can change, the FLV player's movie goes to a private
// folder without following links, a settings file with bad numbers or a
// readable password is warned about, and a GIF interrupted by quitting never
// lands half-written at the chosen path.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <iostream>
#include <limits>

#include "FaultSupport.h"
#include "controls/ComponentRegistry.h"
#include "controls/modules/p2p/P2pSettings.h"
#include "platform/Settings.h"
#include "playback/FlvPlayer.h"
#include "support/BuildPaths.h"
#include "tools/GifRecorderTool.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// Collects the warnings printed while it lives.
class Warnings {
  public:
    // The handler is a plain function pointer and cannot capture `this`, so it reaches the
    // collector through the static in `current()`. Only one `Warnings` should live at a time: a
    // second replaces the first, and its destructor clears `current()` for both.
    Warnings() {
        current() = this;
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                // Messages are not passed on to the previous handler, so while a collector lives
                // its warnings are kept here and not printed. Other message types are dropped.
                if (type == QtWarningMsg && current()) current()->texts << text;
            });
    }
    ~Warnings() {
        // The handler that was active before construction is put back, whatever it was.
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    // This is a substring test over all collected texts, so a key such as "port" also matches any
    // longer warning that contains it.
    bool mention(const QString& part) const {
        return std::any_of(texts.cbegin(), texts.cend(),
                           [&](const QString& t) { return t.contains(part); });
    }
    QStringList texts;

  private:
    static Warnings*& current() {
        static Warnings* w = nullptr;
        return w;
    }
    QtMessageHandler previous_ = nullptr;
};

// An installed module to copy: the P2P player's.
const QString kInstalledModule = binDir() + QStringLiteral("/controls/QvodPlayer.so");
// This is the owner given to files in the two cases that need a file of another user; `chown` to
// it succeeds only when running as root.
constexpr uid_t kNobody = 65534;

TEST(FilesFaults, ModulesLoadOnlyFromPlacesNobodyElseCanChange) {
    ASSERT_TRUE(QFileInfo(kInstalledModule).isFile()) << "build the P2P player module first";
    const bool root = ::geteuid() == 0;
    enum Setup {
        Private,
        FolderOpenToAll,
        FolderOpenToGroup,
        ModuleIsALink,
        ModuleOpenToAll,
        ModuleOfAnotherOwner,
        FolderOfAnotherOwner
    };
    const struct {
        const char* what;
        Setup setup;
        // The number that `loadModules` must report for the folder: 1 for the one module, 0 when
        // it is refused.
        int loaded;
    } cases[] = {
        {"private folder, own module", Private, 1},
        {"folder writable by others", FolderOpenToAll, 0},
        {"folder writable by the group", FolderOpenToGroup, 0},
        {"module is a symbolic link", ModuleIsALink, 0},
        {"module writable by others", ModuleOpenToAll, 0},
        {"module of another owner", ModuleOfAnotherOwner, 0},
        {"folder of another owner", FolderOfAnotherOwner, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without root, `chown` fails, so these two cases are skipped with a note rather than
        // reported as failures.
        if (!root && (c.setup == ModuleOfAnotherOwner || c.setup == FolderOfAnotherOwner)) {
            std::cout << "[ note ] not root: cannot give a file to another owner\n";
            continue;
        }
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("controls");
        ASSERT_TRUE(QDir().mkdir(folder));
        // Every case starts from a folder only its owner can write, whatever the umask is. The
        // setup below then loosens exactly one thing.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        const QString module = folder + "/QvodPlayer.so";
        const QByteArray moduleName = QFile::encodeName(module);
        if (c.setup == ModuleIsALink) {
            // The link points at the real installed module, so its target is a loadable module;
            // only the link itself should make it refused.
            ASSERT_TRUE(QFile::link(kInstalledModule, module));
        } else {
            ASSERT_TRUE(QFile::copy(kInstalledModule, module));
            ASSERT_EQ(::chmod(moduleName.constData(), 0755), 0);
        }
        const QByteArray folderName = QFile::encodeName(folder);
        int changed = 0;
        // `changed` stays 0 for cases that alter nothing, so the assertion below checks only the
        // `chmod` or `chown` that a case actually ran.
        if (c.setup == FolderOpenToAll) changed = ::chmod(folderName.constData(), 0777);
        if (c.setup == FolderOpenToGroup) changed = ::chmod(folderName.constData(), 0775);
        if (c.setup == ModuleOpenToAll) changed = ::chmod(moduleName.constData(), 0757);
        if (c.setup == ModuleOfAnotherOwner)
            changed = ::chown(moduleName.constData(), kNobody, kNobody);
        if (c.setup == FolderOfAnotherOwner)
            changed = ::chown(folderName.constData(), kNobody, kNobody);
        ASSERT_EQ(changed, 0);

        // The collector is created after the setup, so it holds only what the registry prints
        // while loading.
        Warnings warnings;
        ComponentRegistry registry;
        EXPECT_EQ(registry.loadModules(folder), c.loaded);
        if (c.loaded == 0) {
            // A folder fault must name the folder in a warning and a module fault must name the
            // module, so that the warning points at the right file.
            EXPECT_TRUE(warnings.mention(c.setup == FolderOpenToAll ||
                                                 c.setup == FolderOpenToGroup ||
                                                 c.setup == FolderOfAnotherOwner
                                             ? folder
                                             : module))
                << warnings.texts.join('\n').toStdString();
        }
    }
}

TEST(FilesFaults, TheFlvMovieGoesToAPrivateFolderWithoutFollowingLinks) {
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    // `lstat` does not follow links, so a link to a directory fails `S_ISDIR`. With mask 077, a
    // mode of 0700 passes and 0750 fails.
    auto isPrivate = [](const QString& folder) {
        struct stat st {};
        return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    };
    const QString folder = FlvPlayer::MovieFolder();
    EXPECT_EQ(folder, runtime.filePath("quorvi"));
    EXPECT_NE(folder, QCoreApplication::applicationDirPath());
    EXPECT_TRUE(isPrivate(folder));

    // A link planted where the movie goes: the file it points to stays as it was.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    const QString moviePath = folder + "/" + FlvPlayer::kMovieFileName;
    // The link is planted before the player exists, so creating the player meets it at the exact
    // path it writes to.
    ASSERT_TRUE(QFile::link(victim, moviePath));
    {
        auto registry = std::make_shared<ComponentRegistry>();
        QWidget parent;
        FlvPlayer player(registry);
        player.Create(&parent, 0, 0, 0, 0);
        EXPECT_EQ(player.moviePath(), moviePath);
    }
    // The player has been destroyed by now, so any write it made through the link would already
    // show in the target.
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(moviePath).isSymLink());

    // A "quorvi" folder in the runtime folder that others may enter is not used.
    QTemporaryDir openRuntime;
    ASSERT_TRUE(QDir().mkdir(openRuntime.filePath("quorvi")));
    // Mode 0777 opens the existing folder to everyone, so `MovieFolder` must pick another place or
    // return empty; the check below accepts both.
    ASSERT_EQ(::chmod(QFile::encodeName(openRuntime.filePath("quorvi")).constData(), 0777), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(openRuntime.path()));
    const QString fallback = FlvPlayer::MovieFolder();
    EXPECT_FALSE(fallback.startsWith(openRuntime.path())) << fallback.toStdString();
    EXPECT_TRUE(fallback.isEmpty() || isPrivate(fallback)) << fallback.toStdString();

    // `isNull` tells an unset variable from one set to an empty value, so the environment returns
    // to exactly how it was.
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

// Settings read from a private configuration folder; the environment is
// put back afterwards.
class SettingsFile {
  public:
    // `dir_` is declared before `saved_` and so is constructed first; its path is valid in the
    // body. Creating the quorvi folder lets `write` create the settings file there.
    SettingsFile() : saved_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
        QDir().mkpath(dir_.filePath("quorvi"));
    }
    ~SettingsFile() {
        if (saved_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved_);
    }
    // The file is truncated on each write and its mode is set after closing. An empty return means
    // the file could not be opened.
    QString write(const QByteArray& text, mode_t mode) {
        const QString path = Settings::settingsFile();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        f.write(text);
        f.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }

  private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

TEST(SettingsFaults, BadNumbersFallBackToTheDefaultsWithAWarning) {
    const Settings defaults;
    const struct {
        const char* section;
        const char* key;
        const char* value;
        // A pointer to member lets one table test different `int` fields of the same `Settings`
        // object.
        int Settings::*field;
        int expected;  // -1: the default
    } cases[] = {
        {"mail", "port", "587", &Settings::mailPort, 587},
        {"mail", "port", "0", &Settings::mailPort, -1},
        {"mail", "port", "65536", &Settings::mailPort, -1},
        {"mail", "port", "-25", &Settings::mailPort, -1},
        {"mail", "port", "twenty-five", &Settings::mailPort, -1},
        {"mail", "port", "", &Settings::mailPort, -1},
        {"mail", "connectTimeoutMs", "1500", &Settings::mailConnectTimeoutMs, 1500},
        {"mail", "connectTimeoutMs", "0", &Settings::mailConnectTimeoutMs, -1},
        {"mail", "totalTimeoutMs", "-1", &Settings::mailTotalTimeoutMs, -1},
        {"mail", "totalTimeoutMs", "10s", &Settings::mailTotalTimeoutMs, -1},
        {"http", "connectTimeoutMs", "0", &Settings::httpConnectTimeoutMs, -1},
        {"http", "totalTimeoutMs", "99999999999", &Settings::httpTotalTimeoutMs, -1},
        {"http", "totalTimeoutMs", "60000", &Settings::httpTotalTimeoutMs, 60000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " = " + c.value);
        // Each case gets a fresh folder and environment, so a value from an earlier case cannot be
        // read again.
        SettingsFile file;  // a file of its own per case
        // For the first case this writes "[mail]\nport=587\n".
        file.write(QByteArray("[") + c.section + "]\n" + c.key + "=" + c.value + "\n", 0600);
        Warnings warnings;
        const Settings s = Settings::load();
        const bool fallsBack = c.expected < 0;
        EXPECT_EQ(s.*c.field, fallsBack ? defaults.*c.field : c.expected);
        // A warning must name the key exactly when the value falls back. For example, "65536"
        // keeps the default port and warns about "port", while "587" is used and gives no warning
        // about it.
        EXPECT_EQ(warnings.mention(QString::fromLatin1(c.key)), fallsBack)
            << warnings.texts.join('\n').toStdString();
    }
}

// The P2P player's section is read with the same checks: what it cannot use
// keeps the default with a warning, and nothing it keeps overflows when the
// player turns it into bytes or milliseconds.
TEST(SettingsFaults, TheP2pSectionFallsBackToTheDefaultsWithAWarning) {
    const P2pSettings defaults;
    const struct {
        const char* key;
        const char* value;
        std::function<QString(const P2pSettings&)> read;
        QString expected;  // empty: the default
    } cases[] = {
        {"cacheLimitMiB", "2048",
         [](const P2pSettings& p) { return QString::number(p.cacheLimitMiB); }, "2048"},
        {"cacheLimitMiB",
         "9223372036854775807",
         [](const P2pSettings& p) { return QString::number(p.cacheLimitMiB); },
         {}},
        {"cacheLimitMiB",
         "99999999999999999999",
         [](const P2pSettings& p) { return QString::number(p.cacheLimitMiB); },
         {}},
        {"cacheLimitMiB",
         "-1",
         [](const P2pSettings& p) { return QString::number(p.cacheLimitMiB); },
         {}},
        {"uploadKiBps", "512", [](const P2pSettings& p) { return QString::number(p.uploadKiBps); },
         "512"},
        {"uploadKiBps",
         "4294967296",
         [](const P2pSettings& p) { return QString::number(p.uploadKiBps); },
         {}},
        {"uploadKiBps",
         "2147483647",
         [](const P2pSettings& p) { return QString::number(p.uploadKiBps); },
         {}},
        {"metadataTimeoutS", "30",
         [](const P2pSettings& p) { return QString::number(p.metadataTimeoutS); }, "30"},
        {"metadataTimeoutS",
         "2147483647",
         [](const P2pSettings& p) { return QString::number(p.metadataTimeoutS); },
         {}},
        {"stallTimeoutS",
         "0",
         [](const P2pSettings& p) { return QString::number(p.stallTimeoutS); },
         {}},
        {"stallTimeoutS",
         "ten",
         [](const P2pSettings& p) { return QString::number(p.stallTimeoutS); },
         {}},
        {"dht", "false", [](const P2pSettings& p) { return QString::number(p.dht); }, "0"},
        {"dht", "maybe", [](const P2pSettings& p) { return QString::number(p.dht); }, {}},
        {"trackers", "0", [](const P2pSettings& p) { return QString::number(p.trackers); }, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("p2p/") + c.key + " = " + c.value);
        SettingsFile file;
        file.write(QByteArray("[p2p]\n") + c.key + "=" + c.value + "\n", 0600);
        Warnings warnings;
        const P2pSettings s = P2pSettings::load();
        // Values are compared as text, so numbers and the `dht` flag share one table; "false" for
        // `dht` reads back as "0".
        const bool fallsBack = c.expected.isEmpty();
        EXPECT_EQ(c.read(s), fallsBack ? c.read(defaults) : c.expected);
        EXPECT_EQ(warnings.mention(QString::fromLatin1(c.key)), fallsBack)
            << warnings.texts.join('\n').toStdString();
    }
    // What the player makes of the largest values kept stays in range.
    EXPECT_LE(P2pSettings::kMostCacheMiB, std::numeric_limits<qint64>::max() >> 20);
    // The multiplication is done in `qint64`, so the product cannot overflow before it is compared
    // with the `int` range used for milliseconds.
    EXPECT_LE(qint64(P2pSettings::kMostWaitS) * 1000, std::numeric_limits<int>::max());
}

TEST(SettingsFaults, APasswordOthersCanReadIsWarnedAbout) {
    const struct {
        const char* what;
        QByteArray text;
        mode_t mode;
        bool warned;
    } cases[] = {
        {"password, private file", "[mail]\npassword=k20261212\n", 0600, false},
        {"password, readable by all", "[mail]\npassword=k20261212\n", 0644, true},
        {"password, readable by the group", "[mail]\npassword=k20261212\n", 0640, true},
        {"no password, readable by all", "[mail]\nport=2525\n", 0644, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsFile file;
        const QString path = file.write(c.text, c.mode);
        ASSERT_FALSE(path.isEmpty());
        Warnings warnings;
        const Settings s = Settings::load();
        // A warning is expected only when a password sits in a file that group or others can read.
        // It must name the file's path.
        EXPECT_EQ(warnings.mention(path), c.warned) << warnings.texts.join('\n').toStdString();
        // The warning never shows the password itself.
        EXPECT_FALSE(warnings.mention(QStringLiteral("k20261212")));
        // The password is still loaded when the file is readable by others: the warning does not
        // stop it from being used.
        EXPECT_EQ(s.mailPassword.isEmpty(), !c.text.contains("password"));
    }
}

// A screen of noise: every frame costs the encoder real work.
class NoisyScreen : public Screen {
  public:
    QSize size() const override { return {640, 360}; }
    QPoint pointerPos() const override { return {10, 10}; }
    QImage grabScreen() const override {
        QImage image(size(), QImage::Format_RGB32);
        auto* rng = QRandomGenerator::global();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            // Setting the top byte makes every pixel opaque. Fresh random values in each frame
            // leave the encoder nothing to reuse between frames.
            for (int x = 0; x < image.width(); ++x) line[x] = rng->generate() | 0xff000000u;
        }
        return image;
    }
};

TEST(GifQuitFaults, QuittingWhileTheGifIsFinishedLeavesNothingAtTheChosenPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestServices ts;
    ts.services.settings.siteBase = stoppedServer();
    ts.services.screen = std::make_shared<NoisyScreen>();
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    GifRecorderTool& tool = w.gifRecorder();
    // Each answer is queued before the call that raises its prompt.
    ts.dialogs->answerMessage(MsgResult::Yes);  // the entry prompt
    tool.open();
    ASSERT_NE(tool.window(), nullptr);
    GifRecorderWindow& recorder = *tool.window();
    ts.dialogs->answerMessage(MsgResult::Ok);  // whole screen: start
    recorder.onWholeScreen();
    // The capture ticks are called directly, so frames are taken without waiting for the
    // recorder's timer.
    for (int i = 0; i < 3; ++i) recorder.onCaptureTick();
    ASSERT_GE(tool.state().frames, 1);
    // The queued answers and recorded messages are cleared, so the final count covers only what
    // the save and the quit produce.
    ts.dialogs->clear();

    const QString chosen = dir.filePath("rec.gif");
    ts.dialogs->answerFile(chosen);
    // The program is told to quit (a signal, the exit prompt) as soon as the
    // save waits for the encoder.
    bool encoderDoneAtQuit = true;
    // The outer call runs once `exec` starts. It queues the inner call before starting the save,
    // so the inner call runs during the save's wait if that wait spins the event loop. It then
    // records whether the encoder had already finished and asks the application to quit.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            encoderDoneAtQuit = tool.state().encoder.isDone();
            QCoreApplication::exit(0);
        });
        recorder.onStopAndSave();
    });
    QCoreApplication::exec();
    // If the encoder was already done, the quit never interrupted the save and the test would
    // prove nothing.
    ASSERT_FALSE(encoderDoneAtQuit) << "the encoder was done before the quit came";
    EXPECT_FALSE(QFile::exists(chosen));
    // The folder must be empty: no partial GIF and no temporary file next to the chosen path.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // No failure box either: the program was quitting.
    EXPECT_EQ(ts.dialogs->messages().size(), 0);
}

}  // namespace
